// The music choice and the sound setting over the real preference store: the cycle through the
// tracks and "OFF", short and empty lists, and mute stopping the music while unmute restarts none.
#include <gtest/gtest.h>

#include "audio/BgmManager.h"
#include "audio/ConfigManager.h"
#include "unit/audio_world.h"

namespace pelluvia {
namespace {

using test::AudioWorld;

// Follows the player's two audio choices from the preference store to what is heard. BgmManager
// keeps a list position in the store, where a position equal to the number of tracks means OFF;
// ConfigManager keeps the sound flag and passes it on to the audio manager's MuteMode. The tests
// press the buttons through these components, then compare the label, the stored number and the
// track that sounds. A ConfigManager needs one world step after its creation before the stored
// flag takes effect.
const std::vector<std::string> kTracks = {"bgm_tide", "bgm_drift", "bgm_moon"};

class AudioSettingsTest : public AudioWorld {
 protected:
  // Every call adds a new component to the same world; what carries over between them is the
  // position in the store.
  BgmManager& Bgm(std::vector<std::string> list = kTracks) {
    return world->CreateObject("BgmManager").AddComponent<BgmManager>(std::move(list));
  }
  ConfigManager& Config() { return world->CreateObject("ConfigManager").AddComponent<ConfigManager>(); }
  // What the music players sound right now: the current track, or "" for silence.
  std::string Playing() {
    for (auto& p : manager().AudioSources)
      if (p->isPlaying()) return p->clip()->name();
    return "";
  }
  // The "bgm" button: next position, play it, relabel.
  std::string PressBgm(BgmManager& bgm) {
    bgm.ProgressCurrentBgmIndex();
    bgm.PlayCurrentBgm();
    return "BGM:" + bgm.GetCurrentBgmNoText();
  }
};

TEST_F(AudioSettingsTest, FreshInstallPlaysTheFirstTrackUnmuted) {
  BgmManager& bgm = Bgm();
  ConfigManager& config = Config();
  world->Step(1.0 / 60);
  EXPECT_FALSE(config.GetConfigFlag(ConfigManager::TYPE::SOUND));
  EXPECT_FALSE(manager().MuteMode);
  bgm.PlayCurrentBgm();
  EXPECT_EQ(Playing(), "bgm_tide");
  EXPECT_EQ("BGM:" + bgm.GetCurrentBgmNoText(), "BGM:1");
}

TEST_F(AudioSettingsTest, BgmButtonCyclesThroughTheTracksAndOff) {
  BgmManager& bgm = Bgm();
  bgm.PlayCurrentBgm();
  struct Press {
    const char* label;
    const char* playing;
    int stored;
  };
  // Three tracks and OFF make four positions, and the label is the position plus one. From 0 the
  // presses store 1, 2 and 3, where 3 is past the last track and reads OFF, and the fourth press
  // wraps to 0.
  for (const Press& p : {Press{"BGM:2", "bgm_drift", 1}, Press{"BGM:3", "bgm_moon", 2}, Press{"BGM:OFF", "", 3},
                         Press{"BGM:1", "bgm_tide", 0}}) {
    SCOPED_TRACE(p.label);
    EXPECT_EQ(PressBgm(bgm), p.label);
    EXPECT_EQ(Playing(), p.playing);
    EXPECT_EQ(prefs->GetInt(BgmManager::CURRENT_BGM_INDEX_SAVE_KEY), p.stored);
  }
}

TEST_F(AudioSettingsTest, StoredChoiceOutsideTheListReadsOffAndTheNextPressStartsOver) {
  struct Case {
    const char* what;
    std::vector<std::string> list;
    int stored;
    const char* label;
    const char* afterPress;
  };
  // A stored 7 with three tracks reads OFF, and the next press goes to position 0, not 8. With an
  // empty list, position 0 is already past the end, so it reads OFF before and after the press.
  const Case cases[] = {
      {"empty list", {}, 0, "OFF", "OFF"},
      {"list became shorter", kTracks, 7, "OFF", "1"},
      {"one past the end", kTracks, 3, "OFF", "1"},
      {"last track", kTracks, 2, "3", "OFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->SetInt(BgmManager::CURRENT_BGM_INDEX_SAVE_KEY, c.stored);
    BgmManager& bgm = Bgm(c.list);
    EXPECT_EQ(bgm.GetCurrentBgmNoText(), c.label);
    bgm.ProgressCurrentBgmIndex();
    EXPECT_EQ(bgm.GetCurrentBgmNoText(), c.afterPress);
  }
  prefs->SetInt(BgmManager::CURRENT_BGM_INDEX_SAVE_KEY, 0);
  BgmManager& empty = Bgm({});
  empty.ProgressCurrentBgmIndex();
  EXPECT_EQ(prefs->GetInt(BgmManager::CURRENT_BGM_INDEX_SAVE_KEY), 0) << "an empty list stays at 0";
  empty.PlayCurrentBgm();
  EXPECT_EQ(Playing(), "");
  EXPECT_TRUE(events.Names("bgm", "play").empty());
}

TEST_F(AudioSettingsTest, MuteStopsTheMusicAndUnmuteRestartsNothing) {
  BgmManager& bgm = Bgm();
  ConfigManager& config = Config();
  world->Step(1.0 / 60);
  bgm.PlayCurrentBgm();
  ASSERT_EQ(Playing(), "bgm_tide");

  config.ToggleConfigFlag(ConfigManager::TYPE::SOUND);
  EXPECT_EQ(config.GetConfigSaveKey(ConfigManager::TYPE::SOUND), "CONFIG_SAVE_KEYSOUND");
  EXPECT_EQ(StoredInt("CONFIG_SAVE_KEYSOUND"), 1) << "the toggle saves the store";
  EXPECT_TRUE(manager().MuteMode);
  EXPECT_EQ(Playing(), "");

  // The press moves the stored position from 0 to 1 although nothing sounds. That is why the
  // explicit play after unmuting, at the end of this test, gives bgm_drift and not bgm_tide.
  EXPECT_EQ(PressBgm(bgm), "BGM:2") << "while muted the button still advances and relabels";
  EXPECT_EQ(Playing(), "");
  manager().PlaySe("shine3", 1);
  EXPECT_TRUE(events.Names("se", "play_once").empty());

  config.ToggleConfigFlag(ConfigManager::TYPE::SOUND);
  EXPECT_EQ(StoredInt("CONFIG_SAVE_KEYSOUND"), 0);
  EXPECT_FALSE(manager().MuteMode);
  // A full second gives a delayed restart the chance to show itself.
  world->Step(1.0);
  EXPECT_EQ(Playing(), "") << "unmuting does not bring the music back by itself";
  bgm.PlayCurrentBgm();
  EXPECT_EQ(Playing(), "bgm_drift");
}

TEST_F(AudioSettingsTest, StoredSoundValueIsAppliedWhenTheSceneStarts) {
  struct Case {
    int stored;
    bool muted;
    int afterToggle;
  };
  // Only a stored 1 means muted. The 5 reads as off, so toggling it writes 1 just as it does for
  // 0.
  for (const Case& c : {Case{0, false, 1}, Case{1, true, 0}, Case{5, false, 1}}) {
    SCOPED_TRACE(c.stored);
    prefs->SetInt("CONFIG_SAVE_KEYSOUND", c.stored);
    // Set to the opposite of the expected value, so the check passes only if the stored flag is
    // really applied.
    manager().MuteMode = !c.muted;  // left over from an earlier scene
    // This sounds only in the muted row, where MuteMode is still false at this point; there the
    // stored flag must also stop music that is already playing. In the other rows the request is
    // ignored.
    manager().PlayBgm("bgm_moon");
    world->LoadScene("default");
    world->Step(1.0 / 60);  // the load happens at the start of the next frame
    ConfigManager& config = Config();
    world->Step(1.0 / 60);
    EXPECT_EQ(manager().MuteMode, c.muted);
    EXPECT_EQ(config.GetConfigFlag(ConfigManager::TYPE::SOUND), c.muted);
    if (c.muted) {
      EXPECT_EQ(Playing(), "");
    }
    config.ToggleConfigFlag(ConfigManager::TYPE::SOUND);
    EXPECT_EQ(prefs->GetInt("CONFIG_SAVE_KEYSOUND"), c.afterToggle);
  }
}

}  // namespace
}  // namespace pelluvia
