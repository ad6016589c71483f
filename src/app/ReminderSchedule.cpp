/*
 * Turns the care values into a list of reminders, each with a delay, a text in one language and a
 * kind. Hunger and water entries pass through a filter on their delay, the next anniversary joins
 * only when it is near, and the weekly ones are added regardless of the care values.
 */
#include "app/ReminderSchedule.h"

#include "platform/Log.h"

namespace pelluvia {

namespace {
constexpr const char* kIdeographicSpace = "\u3000";
// Must stay in ascending order, because the search takes the first entry above the day.
constexpr int kAnniversaries[] = {10, 30, 50, 100, 200, 300, 365};
}  // namespace

int NextAnniversaryDay(int day) {
  for (int d : kAnniversaries)
    if (d > day) return d;
  // Integer division drops the remainder: day 365 gives 400, and day 400 gives 500, not itself.
  return day / 100 * 100 + 100;
}

std::vector<Reminder> BuildReminders(const ReminderInputs& in) {
  const std::string& n = in.name;
  const bool ja = in.isLangJa;
  std::vector<Reminder> out;
  auto add = [&](double t, std::string text, const char* kind) {
    // A delay of zero or less has no future moment to schedule, so the entry is left out.
    if (t > 0) out.push_back({t, std::move(text), kind});
  };

  add(in.hunger50, ja ? n + "が餌を欲しがっています。" : n + " requests to feed.", ReminderKind::HUNGER);
  add(in.hunger25, ja ? n + "がかなり餌を欲しがっています。" : n + " requests to feed.", ReminderKind::HUNGER);
  add(in.hunger10, ja ? std::string("急いで餌をあげてください！") + kIdeographicSpace + n + "が死んでしまいそうです！"
                      : "Feed now! " + n + " is dying!", ReminderKind::HUNGER);
  add(in.hunger5, ja ? std::string("今すぐ餌をあげてください！") + kIdeographicSpace + n + "が死んでしまいそうです！"
                     : "Feed now! " + n + " is dying!", ReminderKind::HUNGER);

  add(in.waterHalf, ja ? "水が汚れてきました。" + n + "が水を交換してほしそうにしています。"
                       : "Water quality has become worse. " + n + " requests to change the water.", ReminderKind::WATER);
  add(in.waterNearDeath, ja ? std::string("急いで水を交換してあげてください！") + kIdeographicSpace + n +
                                  "が死んでしまいそうです！"
                            : "Change the water now! " + n + " is dying!", ReminderKind::WATER);

  const int c = in.day;
  const int d = NextAnniversaryDay(c);
  const long long delay = static_cast<long long>(d - c) * 86400;
  // Only anniversaries less than 7 days away are added: on day 24 the gap to 30 is 518400 seconds
  // and passes, on day 23 it is exactly 604800 and does not.
  if (delay < 604800) {
    std::string text;
    if (ja) {
      std::string x = d == 365 ? "1年の記念日ですね。" : d == 30 ? "1ヶ月の記念日ですね。" : std::to_string(d) + "日の記念日ですね。";
      text = "今日は" + n + "がここに来て" + x + "いつもありがとう。";
    } else {
      text = "Today is the " + std::to_string(d) + "th day anniversary since " + n + " came here. Thank you as always.";
    }
    Log::Info("{}:{}", delay, text);
    out.push_back({static_cast<double>(delay), text, ReminderKind::ANNIVERSARY});
  }

  // Nine entries, the first after 14 days and then one every 7 days, up to day 70.
  for (int j = 0; j <= 8; ++j)
    out.push_back({1209600.0 + j * 604800.0,
                   ja ? in.species + "のこと、たまには思い出してあげてください…" : "Remember " + in.species + "...",
                   ReminderKind::WEEKLY});
  return out;
}

}  // namespace pelluvia
