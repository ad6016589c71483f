// Boot and scene flow of whole launches in the headless game: the first launch goes through
// "push" and records "Init" once; a relaunch goes straight to "default"; the start step chooses
// NEW or START from "firstBootFlag".
#include <algorithm>

#include "app/InstantTimer.h"
#include "platform/SqlitePreferences.h"
#include "scene/game_fixture.h"

namespace pelluvia::test {
namespace {

// Launches the whole headless game and reads its course from the recorded events: scenes by name
// and time, pages, states, ads and notification channels. A first launch passes boot, push and
// default, while a relaunch skips push; clearing events in between keeps the two apart. Where a
// value must outlast the game, the store is opened from disk. The last test checks that a timer
// survives a scene load.
class BootFlow : public GameFixture {
 protected:
  std::vector<nlohmann::json> Scenes() const { return EventsOf("scene"); }
  std::vector<std::string> SceneNames() const {
    std::vector<std::string> out;
    for (auto& e : Scenes()) out.push_back(e["name"]);
    return out;
  }
};

TEST_F(BootFlow, FirstLaunchShowsBootPushAndDefaultAndRecordsInitOnce) {
  Start();
  Run("frames 30");
  EXPECT_EQ(SceneNames(), (std::vector<std::string>{"boot", "push", "default"}));
  EXPECT_EQ(Pages(), std::vector<std::string>{"Init"});
  auto scenes = Scenes();
  // The time push was on show is the gap between its own event and that of default. At 60 frames a
  // second the slack of 2.5 frames is about 0.042 s, so the gap must lie from 0.1 to just under
  // 0.142 s.
  const double pushShown = scenes[2]["time"].get<double>() - scenes[1]["time"].get<double>();
  EXPECT_GE(pushShown, 0.1) << "push stays for 0.1 s";
  EXPECT_LT(pushShown, 0.1 + 2.5 / 60) << "and not much longer";
  // The creature's start step may set NORMAL before the app's own start step sets NEW.
  auto states = States();
  EXPECT_EQ(std::count(states.begin(), states.end(), "NEW"), 1);
  EXPECT_EQ(std::count(states.begin(), states.end(), "START"), 0);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), "NORMAL");
  EXPECT_EQ(game->prefs().GetInt("firstBootFlag"), 1);
  EXPECT_EQ(game->prefs().GetInt("INIT_BOOT_SAVE_KEY"), 1);
}

TEST_F(BootFlow, RelaunchGoesStraightToDefaultWithoutInitAndStarts) {
  Start();
  Run("frames 30");
  events.clear();
  Run("relaunch\nframes 30");
  EXPECT_EQ(SceneNames(), (std::vector<std::string>{"boot", "default"}));
  auto pages = Pages();
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "Init"), 0);
  auto states = States();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "START");
  EXPECT_EQ(std::count(states.begin(), states.end(), "NEW"), 0);
  EXPECT_EQ(game->prefs().GetInt("firstBootFlag"), 1);
}

TEST_F(BootFlow, TheFirstLaunchIsDurableInTheStoreOnDisk) {
  Start();
  Run("frames 30");
  // Destroyed before the store is opened, so the values read below come from the file and not from
  // a running game.
  game.reset();  // the game ends
  SqlitePreferences store(dir_.string() + "/prefs.sqlite");
  EXPECT_EQ(store.GetInt("firstBootFlag"), 1);
  EXPECT_EQ(store.GetInt("INIT_BOOT_SAVE_KEY"), 1);
}

TEST_F(BootFlow, EveryLaunchRegistersTheChannelAndStartsTheAdSdkInItsLanguage) {
  for (auto [language, title] : {std::pair{SystemLanguage::Japanese, "ペルビア"}, std::pair{SystemLanguage::English, "Pelluvia"}}) {
    // Both languages run on one fixture, and the count of one channel would otherwise take in the
    // launch before.
    events.clear();
    Start({.language = language});
    Run("frames 30");
    auto channels = EventsOf("notify_channel");
    ASSERT_EQ(channels.size(), 1u) << title;
    EXPECT_EQ(channels[0]["id"], "channel_0");
    EXPECT_EQ(channels[0]["name"], title);
    EXPECT_EQ(channels[0]["description"], title);
    std::vector<std::string> ads;
    for (auto& e : EventsOf("ad")) ads.push_back(e["what"]);
    EXPECT_NE(std::find(ads.begin(), ads.end(), "sdk_init"), ads.end()) << title;
    EXPECT_NE(std::find(ads.begin(), ads.end(), "data_processing_options"), ads.end()) << title;
    EXPECT_EQ(std::find(ads.begin(), ads.end(), "mediation_debugger"), ads.end()) << "only in a development build";
  }
}

TEST_F(BootFlow, ADevelopmentBuildOpensTheMediationDebugger) {
  Start({.dev = true});
  Run("frames 5");
  std::vector<std::string> ads;
  for (auto& e : EventsOf("ad")) ads.push_back(e["what"]);
  EXPECT_NE(std::find(ads.begin(), ads.end(), "mediation_debugger"), ads.end());
}

TEST_F(BootFlow, ATimerCallbackFiresAfterItsSceneWasReplaced) {
  Start();
  Run("frames 30");
  int fired = 0;
  // The callback is due at 0.5 s: nothing yet at 0.4, one call by 0.6, and still one by 2.6, as it
  // does not repeat. Loading the scene does not cancel the wait.
  InstantTimer::Instance(game->world()).Wait(0.5f, [&fired] { ++fired; });
  game->world().LoadScene("default");  // as a reset does
  Run("run 0.4");
  EXPECT_EQ(fired, 0);
  Run("run 0.2");
  EXPECT_EQ(fired, 1);
  Run("run 2");
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace pelluvia::test
