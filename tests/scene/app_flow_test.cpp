// The typical courses of the main state machine in the whole headless game: background and back,
// later launches, death and its one-time reprieve, the reset, and the reminder schedule.
#include <algorithm>

#include "app/AppManager.h"
#include "platform/SqlitePreferences.h"
#include "rules/DateString.h"
#include "scene/game_fixture.h"

namespace pelluvia::test {
namespace {

// Moves the game clock, relaunches, pauses and answers dialogs by script, then checks the states,
// pages, dialogs and reminders that the game recorded. Born plays the first launch through its
// welcome, and the tests go on from there. Two rates explain many of the numbers: food falls one
// point per 3,456 s from a start of 70, and size grows 1.4 a day from 20. DIE_COUNT_SAVE_KEY at 1
// marks the one reprieve as used, so tests that want the first death to be final set it
// beforehand. Events pile up until cleared, so counts refer to the time since then.
class AppFlow : public GameFixture {
 protected:
  // A first launch answered through its two welcome dialogs.
  void Born(GameOptions o = {}) {
    Start(o);
    Run("frames 30\nanswer yes\nanswer yes");
  }
  AppManager& App() { return *game->world().FindObjectOfType<AppManager>(); }
  std::string Stamp(double secondsAgo) {
    // Reckoned from the game's own clock, so clock jumps in a script count too. 4,000 s become
    // 4,000,000,000 microseconds, more than a 32-bit int can hold.
    int64_t micros = game->clock().NowUnixMicros() - static_cast<int64_t>(secondsAgo * 1e6);
    return rules::MakeDateString(rules::TicksFromUnixMicros(micros));
  }
  int Count(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
  }
};

TEST_F(AppFlow, BackgroundSchedulesRemindersAndResumeClearsThem) {
  Born();
  Run("relaunch\nframes 30\nanswer yes");
  events.clear();
  Run("pause");
  auto notes = EventsOf("notify");
  ASSERT_EQ(notes.size(), 4u + 2u + 9u);  // day 1: the next anniversary is 9 days ahead
  EXPECT_EQ(EventsOf("notify_clear").size(), 1u);
  // Hunger 70 % in a release build: 50 % in 20 points of 3,456 s.
  EXPECT_NEAR(notes[0]["delay"].get<double>(), 69120, 1);
  EXPECT_EQ(notes[0]["text"], "Jellyfish requests to feed.");
  EXPECT_EQ(notes[0]["channel"], "channel_0");
  EXPECT_NEAR(notes[4]["delay"].get<double>(), 302400 - 0.5, 2);
  // 1,209,600 s are 14 days and 604,800 s a week, so the last reminder is due 14 + 56 = 70 days
  // after the pause.
  EXPECT_EQ(notes.back()["delay"], 1209600 + 8 * 604800);

  events.clear();
  Run("resume\nframes 2");
  EXPECT_GE(EventsOf("notify_clear").size(), 1u);
  EXPECT_EQ(States(), (std::vector<std::string>{"RESUME", "NORMAL"}));
  EXPECT_EQ(Pages(), std::vector<std::string>{"/Boot/Day1"});
  EXPECT_TRUE(EventsOf("dialog").empty()) << "no growth dialog on a resume";
}

TEST_F(AppFlow, LaterLaunchShowsHowMuchTheCreatureGrewAndAsksForANotice) {
  Born();
  Run("clock +8h\nrelaunch\nrun 1");
  auto dialogs = EventsOf("dialog");
  ASSERT_FALSE(dialogs.empty());
  auto growth = dialogs.back();
  EXPECT_EQ(growth["title"], "Increased!");
  EXPECT_EQ(growth["text"].get<std::string>().substr(0, 27), "Jellyfish became bigger by ");
  // Eight hours are a third of a day, and 1.4 / 3 gives 0.4666 of growth.
  EXPECT_NE(growth["text"].get<std::string>().find("0.4666"), std::string::npos) << growth["text"];
  EXPECT_EQ(Count(Pages(), "/Boot/Day1"), 1);
  ASSERT_FALSE(EventsOf("http").empty());
  EXPECT_NE(EventsOf("http")[0]["url"].get<std::string>().find("?appid="), std::string::npos);
}

TEST_F(AppFlow, ALaunchWithAStarvedCreatureGoesStraightToDeath) {
  Born();
  // One food point is left and 4,000 s have passed, more than the 3,456 s a point lasts, so the
  // launch finds the food at zero. The used-up reprieve then makes this death final.
  game->prefs().SetInt("hungryParam", 1);
  game->prefs().SetString("lastHungryParamUpdateDate", Stamp(4000));
  game->prefs().SetInt("DIE_COUNT_SAVE_KEY", 1);
  events.clear();
  Run("relaunch\nframes 3");
  auto states = States();
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], "START");
  EXPECT_EQ(states[1], "DIE");
  EXPECT_EQ(states[2], "CANT_UPDATE_WAITING");
  EXPECT_TRUE(Pages().empty()) << "no /Boot/Day page";
  auto dialogs = EventsOf("dialog");
  ASSERT_EQ(dialogs.size(), 1u) << "the death dialog only, no growth dialog";
  EXPECT_EQ(dialogs[0]["text"], "Your Jellyfish has died.\nLet's grow the new one.");
}

TEST_F(AppFlow, FirstDeathIsForgivenTheSecondEndsInAResetAndANewCreature) {
  Born();
  game->prefs().SetString("DeviceUniqueIdentifier", "device-1");
  // Three days take 259,200 / 3,456 = 75 points, more than the 70 the creature starts with. The
  // reprieve refills the food to 100, so the next death needs 100 points, which is the four days
  // below.
  Run("pref string playerName Yura\nclock +3d\nrun 2");
  auto states = States();
  EXPECT_EQ(Count(states, "DIE"), 1);
  EXPECT_EQ(states.back(), "NORMAL");
  EXPECT_EQ(TextOf("food"), "100%");
  EXPECT_TRUE(game->dialogs().open().empty()) << "the reprieve is silent";

  events.clear();
  Run("clock +4d\nrun 2");
  states = States();
  EXPECT_EQ(states, (std::vector<std::string>{"DIE", "CANT_UPDATE_WAITING"}));
  EXPECT_EQ(game->world().Find("player"), nullptr) << "the creature is hidden";
  ASSERT_EQ(game->dialogs().open().size(), 1u);
  EXPECT_EQ(game->dialogs().open()[0].text, "Your Yura has died.\nLet's grow the new one.");

  events.clear();
  Run("answer yes\nframes 3");
  // Days count from 1, so 3 + 4 days after the birth is day 8.
  EXPECT_EQ(Pages().front(), "/Die/Day8");
  states = States();
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[0], "RESET");
  EXPECT_EQ(Count(states, "START"), 1) << "the reloaded scene starts, not a first launch";
  auto scenes = EventsOf("scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["name"], "default");
  auto dialogs = EventsOf("dialog");
  ASSERT_FALSE(dialogs.empty());
  EXPECT_EQ(dialogs[0]["title"], "Grow your Jellyfish!");
  for (auto& shown : dialogs) EXPECT_NE(shown["title"], "Increased!") << "a new creature has not grown";
  auto d = Dump();
  EXPECT_EQ(d["prefs"]["playerName"], "Jellyfish");
  // The start step picks START over NEW by this flag, so it has to outlast the reset for the
  // states above to come out.
  EXPECT_EQ(d["prefs"]["firstBootFlag"], 1);
  EXPECT_EQ(d["prefs"]["DeviceUniqueIdentifier"], "device-1");
  EXPECT_EQ(d["prefs"]["hungryParam"], 100);
  EXPECT_EQ(d["texts"]["day"], "Day 1");
}

TEST_F(AppFlow, ResumingDuringTheDeathDialogKeepsItsOneDialogAndOneAnswerResets) {
  const struct {
    const char* what;
    const char* away;
  } cases[] = {
      {"one minimise", "pause\nresume\nframes 3"},
      {"three, one on the heels of another", "pause\nresume\npause\nresume\nframes 3\npause\nresume\nframes 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a new data folder the second round would find the first round's prefs, and Born,
    // which answers the dialogs of a first launch, would meet a later one.
    dir_.clear();
    Born();
    Run("pref int DIE_COUNT_SAVE_KEY 1\nclock +3d\nrun 2");
    ASSERT_EQ(game->dialogs().open().size(), 1u);
    events.clear();
    Run(c.away);
    EXPECT_EQ(App().state(), AppManager::STATE::CANT_UPDATE_WAITING) << "the death is found again";
    ASSERT_EQ(game->dialogs().open().size(), 1u) << "one death dialog, not one more per resume";
    // The list was cleared before the app went away, so finding it empty means that the dialog now
    // open is the earlier one, kept, rather than a new one in its place.
    EXPECT_TRUE(EventsOf("dialog").empty());
    events.clear();
    Run("key enter\nframes 3");  // answered once, as a player does
    EXPECT_EQ(Count(States(), "RESET"), 1);
    EXPECT_EQ(EventsOf("scene").size(), 1u);
    ASSERT_FALSE(game->dialogs().open().empty());
    for (auto& d : game->dialogs().open()) EXPECT_EQ(d.text.find("has died"), std::string::npos) << d.text;
    EXPECT_EQ(App().state(), AppManager::STATE::NORMAL);
    // Run by hand so that one round closes before the next Born. GoogleTest calls TearDown once
    // more after the test body, so it has to bear a second call.
    TearDown();
  }
}

TEST_F(AppFlow, ResumingDuringAnActionLeavesTheButtonsAsleepUntilItEnds) {
  const struct {
    const char* what;
    const char* begin;   // starts the action, then the app goes away and comes back
    const char* finish;  // what ends it
    const char* dialog;  // the one dialog it ends with, or "" for none
  } cases[] = {
      {"water change fading", "press water\nrun 0.3", "run 6", "Completed!"},
      {"tank dialog open", "pref int poolLv 1\nrun 1\npress pool_reset\nframes 1", "answer no\nframes 1", ""},
      {"tank fading", "pref int poolLv 1\nrun 1\npress pool_reset\nframes 1\nanswer yes\nrun 0.3", "run 4", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.clear();
    Born();
    Run(c.begin);
    ASSERT_EQ(App().state(), AppManager::STATE::WAITING);
    // A resume from the idle game ends in NORMAL. Here that would wake the buttons during the
    // action, so WAITING has to survive it.
    Run("pause\nresume\nframes 2");
    EXPECT_EQ(App().state(), AppManager::STATE::WAITING);
    events.clear();
    Run("press water\nframes 1");
    EXPECT_TRUE(EventsOf("dialog").empty()) << "no second action over the first";
    Run(c.finish);
    EXPECT_EQ(App().state(), AppManager::STATE::NORMAL);
    std::vector<std::string> titles;
    for (auto& d : game->dialogs().open()) titles.push_back(d.title);
    EXPECT_EQ(titles, std::string(c.dialog).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.dialog});
    TearDown();
  }
}

TEST_F(AppFlow, EveryWayIntoTheIdleGameShowsTheTankButtonsAndTextsOfThatMoment) {
  struct Case {
    const char* what;
    std::string script;  // after a first launch answered through its welcome
    std::string day, size, food;
    bool bigger, resetTank;
  };
  // Size is 20 + 1.4 per day since birth: 3 days give 24.2, 400 days 580, 2 days 22.8. Food starts
  // at 70 and loses 50 points in 2 days, leaving 20%; 3 days would take 75, so those cases starve
  // and the reprieve puts it at 100%.
  const Case cases[] = {
      // Starved while closed: the silent reprieve on the launch itself.
      {"reprieve at launch", "pause\nclock +3d\nrelaunch\nframes 3", "Day 4", "24.2000", "100%", false, false},
      {"reprieve at launch, year-old creature", "pref int poolLv 0\npause\nclock +400d\nrelaunch\nframes 3", "Day 401",
       "580.000", "100%", true, false},
      {"reprieve at launch, bigger tank", "pref int poolLv 1\npause\nclock +3d\nrelaunch\nframes 3", "Day 4",
       "24.2000", "100%", false, true},
      {"reprieve on a resume", "pause\nclock +3d\nresume\nframes 3", "Day 4", "24.2000", "100%", false, false},
      {"later launch", "clock +2d\nrelaunch\nframes 3", "Day 3", "22.8000", "20%", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.clear();  // a fresh data folder for each
    Born();
    Run(c.script);
    ASSERT_EQ(App().state(), AppManager::STATE::NORMAL);
    auto texts = Dump()["texts"];
    EXPECT_EQ(texts["day"], c.day);
    EXPECT_EQ(texts["size"].get<std::string>().substr(0, c.size.size()), c.size);
    EXPECT_EQ(texts["food"], c.food);
    EXPECT_EQ(texts.contains("pool_label"), c.bigger);
    EXPECT_EQ(texts.contains("pool_reset_label"), c.resetTank);
    // A hidden button cannot be pressed: no tank dialog for a creature that fits its tank.
    EXPECT_EQ(game->Exec("press pool").empty(), c.bigger);
    TearDown();
  }
}

TEST_F(AppFlow, ResumingDuringADeathOfDirtyWaterFindsItAtOnce) {
  Born();
  // Water runs out first (the food managers' one-second look would find hunger at once anyway).
  Run("pref int DIE_COUNT_SAVE_KEY 1\nclock +7d");
  // Stamp(0) is worked out before Run starts, so the clock jump needs a Run of its own. In one
  // script the stamp would be 7 days old, and 604,800 / 3,456 = 175 lost points would starve the
  // creature before the water counts.
  Run("pref int hungryParam 100\npref string lastHungryParamUpdateDate " + Stamp(0) + "\nrun 11");
  ASSERT_EQ(App().state(), AppManager::STATE::CANT_UPDATE_WAITING);
  ASSERT_EQ(game->dialogs().open().size(), 1u);
  Run("pause");
  events.clear();
  Run("resume\nframes 2");
  // An exact list: the death is found again without passing through NORMAL, so the buttons do not
  // wake in between.
  EXPECT_EQ(States(), (std::vector<std::string>{"RESUME", "DIE", "CANT_UPDATE_WAITING"}));
  EXPECT_EQ(EventsOf("notify_clear").size(), 1u) << "cleared once, not on every frame";
  EXPECT_EQ(game->dialogs().open().size(), 1u) << "the death dialog still open, alone";
}

TEST_F(AppFlow, AnsweringTheDeathDialogClosesTheGrowthMessageToo) {
  Born();
  // A later launch's growth message, left unanswered while the creature starves.
  Run("pref int DIE_COUNT_SAVE_KEY 1\npref string playerName Yura\nclock +8h\nrelaunch\nrun 1");
  ASSERT_EQ(game->dialogs().open().size(), 1u);
  ASSERT_EQ(game->dialogs().open()[0].title, "Increased!");
  // The growth message stays open while the clock jumps. With the 8 hours before, about 83 points
  // are due against a start of 70, so the death dialog opens on top of it.
  Run("clock +3d\nrun 2");
  Run("pause\nresume\nframes 3\npause\nresume\nframes 3");
  ASSERT_EQ(game->dialogs().open().size(), 2u) << "the growth message and one death dialog";
  events.clear();
  Run("key enter\nframes 3");  // the top one, as a player answers
  EXPECT_EQ(Count(States(), "RESET"), 1);
  // The new creature's welcome, and nothing left of the old life over it.
  ASSERT_FALSE(game->dialogs().open().empty());
  // The list runs from oldest to newest, so the welcome at index 0 already shows that both earlier
  // dialogs are gone.
  EXPECT_EQ(game->dialogs().open()[0].title, "Grow your Jellyfish!");
  for (auto& d : game->dialogs().open()) {
    EXPECT_EQ(d.text.find("has died"), std::string::npos) << d.text;
    EXPECT_NE(d.title, "Increased!");
  }
  EXPECT_EQ(App().state(), AppManager::STATE::NORMAL);
}

TEST_F(AppFlow, StartWithoutACreatureWaitsAndClearsRemindersEveryFrame) {
  Born();
  AppManager& app = App();
  Run("pref int playerType 0");  // no species: the creature is still being chosen
  app.state(AppManager::STATE::START);
  events.clear();
  Run("frames 5");
  // One clear per frame for as long as the step keeps waiting; the state stays START and so
  // records nothing.
  EXPECT_EQ(EventsOf("notify_clear").size(), 5u);
  EXPECT_TRUE(States().empty());
  Run("pref int playerType 1\nframes 1");
  EXPECT_EQ(States(), (std::vector<std::string>{"NORMAL"}));
}

TEST_F(AppFlow, TankDialogsHoldTheStateUntilAnswered) {
  Born();
  App().state(AppManager::STATE::POOL_LV_UP);
  Run("frames 1");
  EXPECT_EQ(App().state(), AppManager::STATE::WAITING);
  ASSERT_EQ(game->dialogs().open().size(), 1u);
  EXPECT_EQ(game->dialogs().open()[0].title, "Do you want to increase the water tank?");
  // The state waits for the answer. Three seconds then leave room for the tank's fade, after which
  // NORMAL and the new poolLv can be checked.
  Run("answer yes\nrun 3");
  EXPECT_EQ(App().state(), AppManager::STATE::NORMAL);
  EXPECT_EQ(game->prefs().GetInt("poolLv"), 1);
  App().state(AppManager::STATE::POOL_LV_RESET);
  Run("frames 1\nanswer no\nframes 1");
  EXPECT_EQ(App().state(), AppManager::STATE::NORMAL);
  EXPECT_EQ(game->prefs().GetInt("poolLv"), 1);
}

TEST_F(AppFlow, WatchModeHidesTheInterfaceAndLeavingItRequestsAnInterstitial) {
  Born();
  App().SetWatchMode(true);
  // Find passes over hidden objects: buttons is null here and found again once watch mode ends,
  // without a scene load.
  EXPECT_EQ(game->world().Find("buttons"), nullptr);
  ASSERT_NE(game->world().Find("watch_end"), nullptr);
  events.clear();
  App().SetWatchMode(false);
  Run("run 0.2");
  EXPECT_NE(game->world().Find("buttons"), nullptr);
  bool requested = false;
  for (auto& e : EventsOf("ad")) requested |= e["what"] == "inst_request";
  EXPECT_TRUE(requested);
}

TEST_F(AppFlow, ReviewPromptFromDaySevenSetsItsFlagForEitherAnswer) {
  Born();
  // Seven days also starve the creature, but the reprieve is still unused here, so it lives on and
  // the day count reaches 8.
  Run("clock +7d\nrelaunch\nrun 1");
  while (!game->dialogs().open().empty()) game->dialogs().AnswerOldest(true);
  // Water changes until the coin lands on the prompt (the seed makes this repeatable).
  bool prompted = false;
  for (int i = 0; i < 20 && !prompted; ++i) {
    Run("press water\nrun 2");
    Run("answer yes");  // the water-change-done dialog
    for (auto& d : game->dialogs().open()) prompted |= d.title == "Thank you for playing!";
    while (!game->dialogs().open().empty()) {
      bool review = game->dialogs().open().front().title == "Thank you for playing!";
      // The prompt gets No and the other dialogs Yes, so dialogs that follow one another are
      // cleared without opening the store.
      game->dialogs().AnswerOldest(!review);
    }
    Run("run 1");
  }
  ASSERT_TRUE(prompted);
  EXPECT_EQ(game->prefs().GetInt("reviewFlag"), 1);
  // A second connection reads the file while the game is still running, so the value cannot come
  // from the game's memory or from a save at exit.
  SqlitePreferences onDisk(dir_.string() + "/prefs.sqlite");
  EXPECT_EQ(onDisk.GetInt("reviewFlag"), 1) << "the answer is kept even if the game is killed now";
  EXPECT_EQ(Count(Pages(), "/ReviewDialog/no"), 1);
  EXPECT_TRUE(EventsOf("open_url").empty()) << "the store opens only for the confirming answer";
}

}  // namespace
}  // namespace pelluvia::test
