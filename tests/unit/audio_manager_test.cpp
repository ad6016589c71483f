// The audio manager over the recording back end: the single instance, the shared clip map, the
// mute rule, the missing-clip lines, the fades driven by game time and the developer overlay.
#include <gtest/gtest.h>

#include "unit/audio_world.h"

namespace pelluvia {
namespace {

using test::AudioWorld;
using AudioManagerTest = AudioWorld;

// Drives the manager through its public calls and frame steps, then checks the state of its
// players and the events and error lines left behind. The fixture's world holds one manager across
// a test, so later assertions see the effect of earlier calls. Fades move only when a world is
// stepped, which lets the tests name exact volumes after a number of 0.5 s frames. Tests whose
// table rows each need an untouched manager build a separate World for every row over the
// fixture's services.
TEST_F(AudioManagerTest, OneInstanceKeptAcrossSceneLoadsWithItsState) {
  AudioManager& first = manager();
  first.MuteMode = true;
  first.LoadSe("shine3");
  EXPECT_EQ(first.gameObject().name, "AudioManager");
  world->LoadScene("default");
  world->Step(0.1);
  AudioManager& again = manager();
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.MuteMode);
  EXPECT_EQ(again.AudioClipDict.count("shine3"), 1u);
}

TEST_F(AudioManagerTest, SetUpMakesTwoSilentLoopingMusicPlayersAndOneEffectPlayer) {
  AudioManager& m = manager();
  ASSERT_EQ(m.AudioSources.size(), 2u);
  for (auto& p : m.AudioSources) {
    EXPECT_EQ(p->volume(), 0.0f);
    EXPECT_TRUE(p->loop());
    EXPECT_FALSE(p->isPlaying());
  }
  EXPECT_EQ(m.SeAudioSource->volume(), 1.0f);
  EXPECT_FALSE(m.SeAudioSource->loop());
  EXPECT_TRUE(m.AudioClipDict.empty());
  EXPECT_EQ(m.CurrentAudioSource, nullptr);
  // With nothing current, the spare player is the first one, so the first track played lands in
  // AudioSources[0].
  EXPECT_EQ(m.SubAudioSource(), m.AudioSources[0].get());
}

TEST_F(AudioManagerTest, AddsAListenerOnlyWhenTheSceneHasNoEnabledOne) {
  struct Case {
    const char* what;
    int listeners;
    bool enabled;
    bool managerAddsOne;
  };
  for (const Case& c : {Case{"none", 0, true, true}, Case{"one disabled", 1, false, true},
                        Case{"one enabled", 1, true, false}}) {
    SCOPED_TRACE(c.what);
    // The instance belongs to a world, so each row needs its own; in the fixture's world a manager
    // made earlier would answer instead.
    World w(world->services());
    // The camera objects must exist before Instance(w) below, because the check for an enabled
    // listener happens while the manager is set up. In the "none" row the loop never runs, so its
    // enabled value has no effect.
    for (int i = 0; i < c.listeners; ++i) w.CreateObject("camera").AddComponent<AudioListener>().enabled = c.enabled;
    AudioManager& m = AudioManager::Instance(w);
    EXPECT_EQ(m.gameObject().GetComponent<AudioListener>() != nullptr, c.managerAddsOne);
  }
}

TEST_F(AudioManagerTest, PlayBgmLoopsAtTargetVolumeAndDoesNotRestartThePlayingTrack) {
  AudioManager& m = manager();
  m.TargetVolume = 0.8f;
  m.PlayBgm("bgm_tide");
  ASSERT_EQ(m.CurrentAudioSource, m.AudioSources[0].get());
  EXPECT_TRUE(m.CurrentAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(m.CurrentAudioSource->volume(), 0.8f);
  // Asking for the track that is already playing must leave it alone: a restart would add a second
  // play event.
  m.PlayBgm("bgm_tide");
  EXPECT_EQ(events.Names("bgm", "play"), std::vector<std::string>{"bgm_tide"});

  // A different track is a hard switch: the old one is stopped before a free player is picked.
  // Hence one stop event for bgm_tide, and the same player now holding bgm_moon.
  m.PlayBgm("bgm_moon");
  EXPECT_EQ(m.CurrentAudioSource, m.AudioSources[0].get()) << "after the stop the first player is free again";
  EXPECT_EQ(m.CurrentAudioSource->clip()->name(), "bgm_moon");
  EXPECT_EQ(events.Names("bgm", "play"), (std::vector<std::string>{"bgm_tide", "bgm_moon"}));
  EXPECT_EQ(events.Names("bgm", "stop"), std::vector<std::string>{"bgm_tide"});

  m.StopBgmImmediately();
  EXPECT_EQ(m.CurrentAudioSource, nullptr);
  for (auto& p : m.AudioSources) EXPECT_FALSE(p->isPlaying());
}

TEST_F(AudioManagerTest, MuteModeIgnoresEveryPlayRequestWithoutErrorLines) {
  AudioManager& m = manager();
  m.PlayBgm("bgm_tide");
  m.MuteMode = true;
  EXPECT_TRUE(m.CurrentAudioSource->isPlaying()) << "muting alone does not stop the music";
  m.PlayBgm("bgm_moon");
  m.PlayBgmCrossFade("bgm_drift");
  m.PlaySe("shine3", 1);
  // The unknown names are asked for while muted on purpose. The mute check has to come before the
  // clip lookup, or each of these calls would write an error line.
  m.PlayBgm("no_such_track");
  m.PlaySe("no_such_effect", 1);
  EXPECT_EQ(events.Names("bgm", "play"), std::vector<std::string>{"bgm_tide"});
  EXPECT_TRUE(events.Names("se", "play_once").empty());
  EXPECT_TRUE(ErrorLines().empty());
  m.MuteMode = false;
  EXPECT_EQ(events.Names("bgm", "play").size(), 1u) << "unmuting restarts nothing";
}

TEST_F(AudioManagerTest, MissingClipsWriteTheErrorLineAndChangeNothing) {
  AudioManager& m = manager();
  m.PlayBgm("bgm_tide");
  m.PlayBgm("no_such_track");
  // The lookup must fail before the cross-fade touches the current track; otherwise bgm_tide would
  // begin to fade with nothing to replace it. Both music calls write the same line, so it is
  // expected twice.
  m.PlayBgmCrossFade("no_such_track");
  m.PlaySe("no_such_effect", 1);
  EXPECT_EQ(ErrorLines(), (std::vector<std::string>{"BGM名[no_such_track]が見つかりません。",
                                                    "BGM名[no_such_track]が見つかりません。",
                                                    "SE名[no_such_effect]が見つかりません。"}));
  EXPECT_EQ(m.CurrentAudioSource->clip()->name(), "bgm_tide");
  EXPECT_TRUE(m.CurrentAudioSource->isPlaying());
}

TEST_F(AudioManagerTest, MusicAndEffectsShareOneClipMap) {
  AudioManager& m = manager();
  // The map is keyed by the bare clip name without its folder. A name that is not in the map is
  // looked for under the effect folder, where bgm_moon does not exist; once loaded as music, the
  // map itself answers.
  EXPECT_FALSE(m.isExistSe("bgm_moon")) << "not under the effect folder, not loaded yet";
  m.LoadBgm("bgm_moon");
  EXPECT_TRUE(m.isExistSe("bgm_moon")) << "the loaded music clip answers for the effect name";
  m.PlaySe("bgm_moon", 0.5f);
  ASSERT_EQ(events.Names("se", "play_once"), std::vector<std::string>{"bgm_moon"});
  EXPECT_EQ(events.lines.back()["volume"], 0.5);

  m.LoadSe("shine3");
  EXPECT_TRUE(m.isExistBgm("shine3"));
  EXPECT_EQ(m.AudioClipDict.size(), 2u);
  auto kept = m.AudioClipDict["bgm_moon"];
  m.LoadBgm("bgm_moon");
  EXPECT_EQ(m.AudioClipDict["bgm_moon"], kept) << "a clip is loaded once and kept";
}

TEST_F(AudioManagerTest, PlaySeOverlapsOnTheEffectPlayer) {
  AudioManager& m = manager();
  m.PlaySe("shine3", 1);
  m.PlaySe("food_drop", 0.3f);
  EXPECT_EQ(events.Names("se", "play_once"), (std::vector<std::string>{"shine3", "food_drop"}));
  // 0.3f widened to double is about 0.3000000119, so this equality needs the event to hold a
  // rounded volume, not the raw float.
  EXPECT_EQ(events.lines.back()["volume"], 0.3);
}

// StopBgm with TimeToFade 3 from volume 1, frames of 0.5 s: steps after the call -> volume, playing.
TEST_F(AudioManagerTest, FadeOutFollowsGameTimeAndEndsByStoppingAndRemovingTheClip) {
  AudioManager& m = manager();
  m.PlayBgm("bgm_tide");
  // Kept so the same player can still be examined after the fade has ended, whatever the manager
  // then treats as current.
  IAudioPlayer* player = m.CurrentAudioSource;
  m.StopBgm();
  EXPECT_EQ(m.CurrentAudioSource, player) << "the fading track stays current";
  struct Row {
    int steps;
    float volume;
    bool playing;
  };
  int done = 0;
  // Each 0.5 s step takes 0.5 / 3 = 1/6 off the volume: 5/6 after one step, 0.5 after three, 0
  // after six. At step six the player is silent but still playing; the stop and the removal of the
  // clip come one frame later, at step seven.
  for (const Row& r : {Row{0, 1.0f, true}, Row{1, 5.0f / 6, true}, Row{3, 0.5f, true}, Row{6, 0.0f, true},
                       Row{7, 0.0f, false}}) {
    SCOPED_TRACE(r.steps);
    // Step counts in the table are totals since StopBgm, so only the difference is run and the
    // rows must stay in ascending order.
    Steps(r.steps - done, 0.5);
    done = r.steps;
    EXPECT_NEAR(player->volume(), r.volume, 1e-6);
    EXPECT_EQ(player->isPlaying(), r.playing);
  }
  EXPECT_EQ(player->clip(), nullptr);
  // Zero means no fade is running, so the handle must be cleared when the fade ends by itself.
  EXPECT_EQ(m.fadeOutCoroutine, 0);
}

// PlayBgmCrossFade from a playing track, TimeToFade 3, frames of 0.5 s.
TEST_F(AudioManagerTest, CrossFadeOverlapFollowsTheRatio) {
  struct Row {
    float ratio;
    int steps;
    float oldVolume;
    bool oldPlaying;
    float newVolume;
    bool newPlaying;
  };
  // The rows follow a start delay of (1 - ratio) * 3 s for the new track, then a rise of 1/6 per
  // step. With ratio 0.5 the delay is 1.5 s, or 3 steps: at step 3 the new track plays at volume
  // 0, and at step 6 it has risen for 3 steps to 0.5. With ratio 0 it starts at step 6 and reaches
  // 0.5 at step 9. The old track fades the same way for every ratio.
  const Row rows[] = {
      // Ratio 1: both fades run together.
      {1, 0, 1.0f, true, 0.0f, true},
      {1, 3, 0.5f, true, 0.5f, true},
      {1, 6, 0.0f, true, 1.0f, true},
      {1, 7, 0.0f, false, 1.0f, true},
      // Ratio 0: the new track starts when the old one has faded out.
      {0, 3, 0.5f, true, 0.0f, false},
      {0, 6, 0.0f, true, 0.0f, true},
      {0, 7, 0.0f, false, 1.0f / 6, true},
      {0, 9, 0.0f, false, 0.5f, true},
      {0, 13, 0.0f, false, 1.0f, true},
      // Ratio 0.5: the new track starts halfway.
      {0.5f, 2, 2.0f / 3, true, 0.0f, false},
      {0.5f, 3, 0.5f, true, 0.0f, true},
      {0.5f, 6, 0.0f, true, 0.5f, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "ratio " << r.ratio << " after " << r.steps << " steps");
    World w(world->services());
    AudioManager& m = AudioManager::Instance(w);
    m.CrossFadeRatio = r.ratio;
    m.PlayBgm("bgm_tide");
    IAudioPlayer* oldPlayer = m.CurrentAudioSource;
    m.PlayBgmCrossFade("bgm_moon");
    // The new player becomes current at once with its clip set, even when the ratio keeps it from
    // sounding yet. The old player must therefore be remembered before the call.
    IAudioPlayer* newPlayer = m.CurrentAudioSource;
    ASSERT_NE(newPlayer, oldPlayer);
    EXPECT_EQ(newPlayer->clip()->name(), "bgm_moon");
    for (int i = 0; i < r.steps; ++i) w.Step(0.5);
    EXPECT_NEAR(oldPlayer->volume(), r.oldVolume, 1e-6);
    EXPECT_EQ(oldPlayer->isPlaying(), r.oldPlaying);
    EXPECT_NEAR(newPlayer->volume(), r.newVolume, 1e-6);
    EXPECT_EQ(newPlayer->isPlaying(), r.newPlaying);
  }
}

TEST_F(AudioManagerTest, FadeInEndsAtTargetVolumeAndForgetsItself) {
  AudioManager& m = manager();
  m.TargetVolume = 0.6f;
  m.PlayBgmCrossFade("bgm_drift");
  // Seven steps make 3.5 s, past the 3 s fade, so the fade has had time to finish and clear its
  // handle. Starting with no music, it rises to TargetVolume and not to 1.
  Steps(7, 0.5);
  EXPECT_FLOAT_EQ(m.CurrentAudioSource->volume(), 0.6f);
  EXPECT_EQ(m.fadeInCoroutine, 0);
  m.PlayBgm("bgm_drift");
  EXPECT_EQ(events.Names("bgm", "play"), std::vector<std::string>{"bgm_drift"}) << "the faded-in track goes on";
}

TEST_F(AudioManagerTest, StopImmediatelyDuringACrossFadeKeepsTheMusicStopped) {
  AudioManager& m = manager();
  m.CrossFadeRatio = 0;
  m.PlayBgm("bgm_tide");
  m.PlayBgmCrossFade("bgm_moon");
  // After 1 s the old track is still fading and the new one, at ratio 0, is due only after 3 s.
  // The immediate stop has to cancel that waiting start as well as the sounding player.
  Steps(2, 0.5);
  m.StopBgmImmediately();
  // Ten seconds is well past the moment the new track would have started, so a start left pending
  // would show up as a second play event.
  Steps(20, 0.5);
  for (auto& p : m.AudioSources) EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(events.Names("bgm", "play"), std::vector<std::string>{"bgm_tide"});
}

TEST_F(AudioManagerTest, PlayBgmDuringAFadeStopsTheFadeAndPlaysAtOnce) {
  AudioManager& m = manager();
  m.PlayBgm("bgm_tide");
  m.StopBgm();
  // The fade is 1 s into its 3 s here. The 5 s stepped after PlayBgm run past its planned end, so
  // a fade that was not cancelled would have had time to lower or stop the new track.
  Steps(2, 0.5);
  m.PlayBgm("bgm_moon");
  Steps(10, 0.5);
  ASSERT_NE(m.CurrentAudioSource, nullptr);
  EXPECT_EQ(m.CurrentAudioSource->clip()->name(), "bgm_moon");
  EXPECT_TRUE(m.CurrentAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(m.CurrentAudioSource->volume(), 1.0f);
}

TEST_F(AudioManagerTest, DebugOverlayListsTheClipsAndItsButtonsAct) {
  AudioManager& m = manager();
  // The overlay is read after a step because it is made during the frame; a change of DebugMode or
  // of the clips shows only after the next one.
  world->Step(0.1);
  EXPECT_TRUE(m.overlay().empty()) << "only in debug mode";
  m.DebugMode = true;
  world->Step(0.1);
  ASSERT_EQ(m.overlay().size(), 2u);
  EXPECT_EQ(m.overlay()[0].text, "BGM Manager(Debug Mode)");
  EXPECT_EQ(m.overlay()[1].text, "Audio clips not found.");

  m.TargetVolume = 0.5f;
  m.LoadBgm("bgm_moon");
  m.PlayBgm("bgm_tide");
  world->Step(0.1);
  std::vector<std::string> texts;
  std::vector<float> labelRows;
  for (auto& item : m.overlay()) {
    texts.push_back(item.text);
    if (item.kind == OverlayItem::Kind::Label) labelRows.push_back(item.y);
  }
  // Each loaded clip gives a Play button followed by its label, with [X] on the current track and
  // [_] on the others. Index 4 is thus the button for bgm_moon and index 6 the one for bgm_tide.
  EXPECT_EQ(texts, (std::vector<std::string>{"BGM Manager(Debug Mode)", "Target Volume : 0.50", "Time to Fade : 3.00",
                                             "Crossfade Ratio : 1.00", "Play", "[_] bgm_moon", "Play",
                                             "[X] bgm_tide", "Stop", "Stop Immediately"}));
  for (size_t i = 1; i < labelRows.size(); ++i) EXPECT_FLOAT_EQ(labelRows[i] - labelRows[i - 1], 25.0f);

  // No frame is stepped between the two presses, so the second one is made without waiting for a
  // new overlay.
  m.overlay()[4].onClick();  // Play bgm_moon
  EXPECT_EQ(m.CurrentAudioSource->clip()->name(), "bgm_moon");
  m.overlay().back().onClick();  // Stop Immediately
  EXPECT_EQ(m.CurrentAudioSource, nullptr);
}

TEST_F(AudioManagerTest, WorldWithoutAudioStillAnswersSilently) {
  // With no audio back end no clip can be found, so a request ends in the ordinary missing-clip
  // line and no player becomes current.
  Services none;
  World w(none);
  AudioManager& m = AudioManager::Instance(w);
  m.PlayBgm("bgm_tide");
  EXPECT_EQ(m.CurrentAudioSource, nullptr);
  EXPECT_EQ(ErrorLines(), std::vector<std::string>{"BGM名[bgm_tide]が見つかりません。"});
}

}  // namespace
}  // namespace pelluvia
