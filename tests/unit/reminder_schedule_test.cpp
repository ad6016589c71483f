/*
 * Pins down the list that BuildReminders returns: its order, delays, texts and kinds. The list
 * tests start from Healthy, whose levels all still lie ahead, change the few fields they are about
 * and read the results by position: hunger, water, anniversary, then weekly. NextAnniversaryDay is
 * checked on its own.
 */
#include <gtest/gtest.h>

#include "app/ReminderSchedule.h"

namespace pelluvia {
namespace {

// Day 25 puts the next anniversary, day 30, five days off, near enough to be listed. Nothing is
// dropped, so the tests can rely on fixed positions such as 6 for the anniversary.
ReminderInputs Healthy(bool ja = false) {
  ReminderInputs in;
  in.isLangJa = ja;
  in.name = "Yura";
  in.species = ja ? "クラゲ" : "Jellyfish";
  in.hunger50 = 10, in.hunger25 = 20, in.hunger10 = 30, in.hunger5 = 40;
  in.waterHalf = 50, in.waterNearDeath = 60;
  in.day = 25;
  return in;
}

// The answer is strictly later than the given day: 365 leads to 400, not to itself.
TEST(ReminderSchedule, NextAnniversary) {
  struct Case {
    int day, next;
  } cases[] = {{1, 10}, {9, 10}, {25, 30}, {300, 365}, {364, 365}, {365, 400}, {399, 400}, {400, 500}, {1234, 1300}};
  for (const auto& c : cases) EXPECT_EQ(NextAnniversaryDay(c.day), c.next) << c.day;
}

TEST(ReminderSchedule, FullScheduleHasSixteenInOrder) {
  auto r = BuildReminders(Healthy());
  ASSERT_EQ(r.size(), 16u);
  EXPECT_EQ(r[0].text, "Yura requests to feed.");
  EXPECT_EQ(r[2].text, "Feed now! Yura is dying!");
  EXPECT_EQ(r[4].text, "Water quality has become worse. Yura requests to change the water.");
  EXPECT_EQ(r[5].text, "Change the water now! Yura is dying!");
  EXPECT_EQ(r[6].delay, 5 * 86400);
  EXPECT_EQ(r[6].text, "Today is the 30th day anniversary since Yura came here. Thank you as always.");
  // The first of these comes after 14 days (1209600 s) and the rest a week apart, so j = 8 falls
  // on day 70. They use the species, not the name.
  for (int j = 0; j < 9; ++j) {
    EXPECT_EQ(r[7 + j].delay, 1209600.0 + j * 604800.0);
    EXPECT_EQ(r[7 + j].text, "Remember Jellyfish...");
  }
}

TEST(ReminderSchedule, PassedLevelsAreSkipped) {
  ReminderInputs in = Healthy();
  in.hunger50 = -100;  // hunger at 30 %
  in.waterHalf = 0;    // water already at half
  in.day = 1;          // next anniversary 9 days ahead
  auto r = BuildReminders(in);
  // Three hunger levels, one water level and nine weekly reminders: an anniversary 9 days ahead
  // gets no entry. A delay of exactly 0 is dropped just as a negative one is.
  ASSERT_EQ(r.size(), 3u + 1u + 9u);
  EXPECT_EQ(r[0].delay, 20);
  EXPECT_EQ(r[3].text, "Change the water now! Yura is dying!");
}

TEST(ReminderSchedule, JapaneseTextsUseTheIdeographicSpaceAndAnniversaryWords) {
  auto r = BuildReminders(Healthy(true));
  EXPECT_EQ(r[2].text, "急いで餌をあげてください！\u3000Yuraが死んでしまいそうです！");
  EXPECT_EQ(r[3].text, "今すぐ餌をあげてください！\u3000Yuraが死んでしまいそうです！");
  EXPECT_EQ(r[5].text, "急いで水を交換してあげてください！\u3000Yuraが死んでしまいそうです！");
  EXPECT_EQ(r[6].text, "今日はYuraがここに来て1ヶ月の記念日ですね。いつもありがとう。");
  EXPECT_EQ(r.back().text, "クラゲのこと、たまには思い出してあげてください…");

  ReminderInputs in = Healthy(true);
  in.day = 9;
  EXPECT_EQ(BuildReminders(in)[6].text, "今日はYuraがここに来て10日の記念日ですね。いつもありがとう。");
  in.day = 360;
  EXPECT_EQ(BuildReminders(in)[6].text, "今日はYuraがここに来て1年の記念日ですね。いつもありがとう。");
  in.day = 399;
  EXPECT_EQ(BuildReminders(in)[6].delay, 86400);
}

TEST(ReminderSchedule, EachReminderCarriesItsKind) {
  auto r = BuildReminders(Healthy());
  ASSERT_EQ(r.size(), 16u);
  std::vector<std::string> kinds;
  for (const auto& x : r) kinds.push_back(x.kind);
  std::vector<std::string> want(4, "hunger");
  want.insert(want.end(), {"water", "water", "anniversary"});
  want.insert(want.end(), 9, "weekly");
  EXPECT_EQ(kinds, want);
}

}  // namespace
}  // namespace pelluvia
