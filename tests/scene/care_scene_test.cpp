/*
 * Tests start a game through the fixture, drive it with script lines (frames, clock jumps,
 * presses, answers) and read the outcome from the dump, the stored prefs or the recorded events.
 * The values under test come from the time between a stored date string and the game clock, so a
 * test ages them by moving the clock or by rewriting the date. The expected numbers rest on a loss
 * of one hunger point per 3456 seconds and 14 water points a day. Where a test counts states,
 * sounds or dialogs of one step, it clears the events just before it.
 */
#include <algorithm>
// The care values over days of wall-clock time, in the whole headless game.
#include <cmath>
#include <functional>

#include "care/FoodManager.h"
#include "care/GrowManager.h"
#include "care/TimeManager.h"
#include "rules/DateString.h"
#include "scene/game_fixture.h"

namespace pelluvia::test {
namespace {

class CareScene : public GameFixture {
 protected:
  // The date string of `secondsAgo` before the game's wall clock now.
  std::string Ago(double secondsAgo) {
    // A negative argument gives a date in the future, which the -86400 hunger case below relies
    // on.
    int64_t micros = game->clock().NowUnixMicros() - static_cast<int64_t>(secondsAgo * 1e6);
    return rules::MakeDateString(rules::TicksFromUnixMicros(micros));
  }
  double time_since_birth() { return game->world().FindObjectOfType<TimeManager>()->getPassedSecFromFirstSaveDate(); }
};

TEST_F(CareScene, FirstLaunchShowsABornCreature) {
  Start();
  Run("frames 30");
  auto d = Dump();
  // Thirty frames last half a second, so a value below 0.5 shows that the time spent before the
  // main scene is not counted as age.
  EXPECT_LT(time_since_birth(), 0.5);  // born when the main scene started
  EXPECT_EQ(d["texts"]["day"], "Day 1");
  EXPECT_EQ(d["texts"]["size"], "20.000000mm");
  EXPECT_EQ(d["texts"]["food"], "70%");
  EXPECT_EQ(d["texts"]["water"], "100%");
  EXPECT_TRUE(d["prefs"].contains("firstSaveDate"));
  EXPECT_FALSE(d["prefs"].contains("hungryParam")) << "hunger stays at its default until it changes";
}

TEST_F(CareScene, JapaneseDayText) {
  Start({.language = SystemLanguage::Japanese});
  Run("frames 30");
  EXPECT_EQ(TextOf("day"), "1日目");
}

TEST_F(CareScene, DaysPassWhileClosedAndTheCreatureDiesOfHungerOnce) {
  Start();
  Run("frames 30\nrelaunch\nframes 5\nclock +2d\nrun 11");
  auto d = Dump();
  // Two days are 172800 s, and 172800 / 3456 = 50 points, so 70 falls to 20. Water loses 2 * 14 =
  // 28.
  EXPECT_EQ(d["texts"]["food"], "20%");
  EXPECT_EQ(d["texts"]["water"], "72%");
  // Growth is 1.4 mm a day: 20 + 2 * 1.4 = 22.8, and the roughly eleven seconds run since then add
  // the last digit.
  EXPECT_EQ(d["texts"]["size"].get<std::string>().substr(0, 7), "22.8001");
  EXPECT_EQ(d["texts"]["day"], "Day 3") << "the day follows while the game stays open";

  events.clear();
  // One more day costs 25 points, more than the 20 left, so hunger reaches 0 and the creature
  // dies.
  Run("clock +1d\nrun 2");
  auto states = States();
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[0], "DIE");
  EXPECT_EQ(states[1], "NORMAL");  // the first death is forgiven
  EXPECT_EQ(TextOf("food"), "100%");
  EXPECT_EQ(Dump()["prefs"]["DIE_COUNT_SAVE_KEY"], 1);
}

TEST_F(CareScene, PelletsLeaveWithTheDeathScreen) {
  Start();
  // A stored death count of 1 uses up the forgiven death, so the next one leads to the waiting
  // state instead of back to NORMAL.
  Run("frames 30\nanswer yes\nanswer yes\nrun 1\npref int DIE_COUNT_SAVE_KEY 1\npress food\npress food\nframes 2");
  ASSERT_EQ(Dump()["pellets"], 2);
  // Four days cost 100 points, enough to starve the creature even if it has eaten.
  Run("clock +4d\nrun 1.5");
  ASSERT_NE(std::find(States().begin(), States().end(), "CANT_UPDATE_WAITING"), States().end());
  EXPECT_EQ(Dump()["pellets"], 0);
  EXPECT_EQ(game->world().FindObjectOfType<Food>(true), nullptr) << "no pellet is left sinking behind the death dialog";
}

TEST_F(CareScene, HungerLosesWholePointsAndRestampsOnEachLoss) {
  struct Case {
    int stored;
    double ago;
    int expected;
  } cases[] = {{70, 3456, 69}, {70, 3455, 70}, {5, 7 * 86400.0, 0}, {100, -86400, 125}};
  Start();
  Run("frames 30");
  auto* food = game->world().FindObjectOfType<FoodManager>();
  ASSERT_NE(food, nullptr);
  for (const auto& c : cases) {
    game->prefs().SetInt("hungryParam", c.stored);
    std::string stamp = Ago(c.ago);
    game->prefs().SetString("lastHungryParamUpdateDate", stamp);
    EXPECT_EQ(food->_getHungryParam(), c.expected) << c.stored << " after " << c.ago;
    // The stamp may move only together with the value. If a reading without a loss moved it too,
    // frequent readings would keep restarting the 3456 s and hunger would not fall.
    bool changed = c.expected != c.stored;
    EXPECT_EQ(game->prefs().GetString("lastHungryParamUpdateDate") != stamp, changed);
    // The reading itself is not capped but the stored value is: the last case returns 125 and
    // stores 100.
    EXPECT_EQ(game->prefs().GetInt("hungryParam"), std::min(c.expected, 100));
  }
}

TEST_F(CareScene, EatingAddsTenCappedAtAHundred) {
  Start();
  Run("frames 30");
  auto* food = game->world().FindObjectOfType<FoodManager>();
  food->EatFood();
  EXPECT_EQ(TextOf("food"), "80%");
  game->prefs().SetInt("hungryParam", 95);
  food->EatFood();
  EXPECT_EQ(TextOf("food"), "100%");
  // From 100 down to 50 is 50 points, and 50 * 3456 = 172800 s.
  EXPECT_DOUBLE_EQ(food->getHungryNoticeSeconds(50), 172800);
}

TEST_F(CareScene, DevelopmentBuildStarvesInAMinute) {
  Start({.dev = true});
  // A point is lost at each one-second reading, the rest of it dropped: 70 readings to 0.
  Run("frames 30\nrun 75");
  auto states = States();
  EXPECT_EQ(states.back(), "NORMAL");  // reprieve after the death at 0 %
  EXPECT_NE(std::find(states.begin(), states.end(), "DIE"), states.end());
}

TEST_F(CareScene, WaterChangeFadesPlaysTheSparkleAndEndsInTheDoneDialog) {
  Start();
  Run("frames 30\nclock +2d\nrun 11");
  ASSERT_EQ(TextOf("water"), "72%");
  Run("answer yes\nanswer yes");  // the new-creature dialog and its feeding hint
  // The answered dialogs must not count, because the lists below are compared whole.
  events.clear();
  Run("press water\nframes 1\nrun 0.45");
  auto fade = Dump()["fade"];
  EXPECT_GT(fade[3].get<double>(), 0.8);
  EXPECT_EQ(fade[0].get<double>(), 0.0);
  // At this point the overlay is dark but not yet full, so the sound and the new water value are
  // still to come. A tenth of a second later both are there.
  EXPECT_TRUE(EventsOf("se").empty());
  Run("run 0.1");
  ASSERT_EQ(EventsOf("se").size(), 1u);
  EXPECT_EQ(EventsOf("se")[0]["name"], "shine3");
  EXPECT_EQ(TextOf("water"), "100%");
  Run("run 1.5");
  std::vector<std::string> expected{"WATER_CHANGE", "WAITING", "WATER_CHANGE_END", "NORMAL"};
  EXPECT_EQ(States(), expected);
  auto dialogs = EventsOf("dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["title"], "Completed!");
  Run("run 2");
  EXPECT_LT(Dump()["fade"][3].get<double>(), 1e-5);  // faded out
  EXPECT_EQ(Pages(), std::vector<std::string>{"/Button/water"});
}

TEST_F(CareScene, TheTankAndTheWaterChangeUnderFullBlack) {
  Start();
  Run("frames 30\nanswer yes\nanswer yes");
  Run("pref string firstSaveDate " + Ago(400 * 86400.0) + "\nrun 1");  // outgrown its tank
  // Frames one by one until `changed` holds; then the overlay must be fully black.
  auto expectChangedUnderBlack = [this](const std::function<bool(const nlohmann::json&)>& changed) {
    // Sixty frames are one second. Single steps are needed to catch the very frame in which the
    // value changes.
    for (int i = 0; i < 60; ++i) {
      Run("frames 1");
      nlohmann::json d = Dump();
      if (!changed(d)) continue;
      EXPECT_FLOAT_EQ(d["fade"][3].get<float>(), 1.0f) << "changed under a partly clear overlay";
      // The dump of that frame is returned, so the caller can check other values of the same
      // moment.
      return d;
    }
    ADD_FAILURE() << "nothing changed in a second";
    return nlohmann::json{};
  };
  // The tank dialog is answered between frames, as a player's click is.
  Run("press pool\nframes 1\nanswer yes");
  // A missing poolLv counts as 0, so the condition holds once the new level is stored.
  nlohmann::json d = expectChangedUnderBlack([](const nlohmann::json& d) { return d["prefs"].value("poolLv", 0) == 1; });
  const float halved = game->world().FindObjectOfType<GrowManager>()->GetPlayerScale();
  // The sign of the drawn scale is dropped, since only its size is compared.
  EXPECT_FLOAT_EQ(std::fabs(d["creature"]["scale"][1].get<float>()), halved) << "the creature shrinks in the same frame";
  Run("run 3");
  ASSERT_EQ(TextOf("water").empty(), false);
  const std::string before = Dump()["prefs"]["lastWaterChangeDate"];
  Run("press water");
  expectChangedUnderBlack([&](const nlohmann::json& d) { return d["prefs"]["lastWaterChangeDate"] != before; });
}

TEST_F(CareScene, ClockSetBackMakesWaterCleanerThanNew) {
  Start();
  Run("frames 30\nclock -1d\nrun 11");
  // Two days cost 28 points, so minus one day adds 14, and the result is not capped at 100.
  EXPECT_EQ(TextOf("water"), "114%");
}

TEST_F(CareScene, ClockSetBackMoreThanADayGivesDayZero) {
  Start();
  Run("frames 30\nclock -25h\nrelaunch\nframes 5");
  // Truncating -25 / 24 to -1 and adding 1 gives 0. Rounding down to -2 would show Day -1.
  EXPECT_EQ(TextOf("day"), "Day 0");
}

TEST_F(CareScene, PassedSecondsFollowLocalWallClockAcrossDaylightSaving) {
  // 01:00 EST to 04:00 EDT is two hours of real time but three of wall-clock time.
  Start({.clock = "2024-03-10T04:00:00-04:00", .zone = "America/New_York"});
  Run("frames 30");
  auto* time = game->world().FindObjectOfType<TimeManager>();
  ASSERT_NE(time, nullptr);
  int64_t stored;
  ASSERT_TRUE(ParseIsoTime("2024-03-10T01:00:00-05:00", stored));
  game->prefs().SetString("firstSaveDate", rules::MakeDateString(rules::TicksFromUnixMicros(stored)));
  EXPECT_NEAR(time->getPassedSecFromFirstSaveDate(), 10800.5, 0.01);  // plus the half second of frames
}

TEST_F(CareScene, UnreadableStoredDateCountsAsNowAndForcedDatesAreChecked) {
  Start();
  Run("frames 30\npref string firstSaveDate 12abc\nrelaunch\nframes 30");
  EXPECT_EQ(TextOf("day"), "Day 1");
  auto* time = game->world().FindObjectOfType<TimeManager>();
  std::string before = game->prefs().GetString("firstSaveDate");
  // The relaunch replaced the unreadable string in the store, not just in memory.
  EXPECT_NE(before, "12abc");
  EXPECT_FALSE(time->forceSetFirstSaveDate("not a date"));
  EXPECT_FALSE(time->forceSetFirstSaveDate("9223372036854775807"));  // past 9999-12-31
  // A refused date leaves the stored one as it was.
  EXPECT_EQ(game->prefs().GetString("firstSaveDate"), before);
  // A minus sign does not make a date string invalid, and an accepted string is stored exactly as
  // given.
  EXPECT_TRUE(time->forceSetFirstSaveDate("-8584975396854775808"));
  EXPECT_EQ(game->prefs().GetString("firstSaveDate"), "-8584975396854775808");
}

}  // namespace
}  // namespace pelluvia::test
