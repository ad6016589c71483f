// The reminders scheduled when the game leaves the foreground, from the care values of that moment.
#pragma once
#include <string>
#include <vector>

namespace pelluvia {

// What a reminder is about; a catch-up after the machine was off shows only the latest of each.
namespace ReminderKind {
inline constexpr const char* HUNGER = "hunger";
inline constexpr const char* WATER = "water";
inline constexpr const char* ANNIVERSARY = "anniversary";
inline constexpr const char* WEEKLY = "weekly";
}  // namespace ReminderKind

struct Reminder {
  double delay;  // seconds from now
  std::string text;
  std::string kind;  // one of ReminderKind
};

struct ReminderInputs {
  bool isLangJa = true;
  std::string name;     // the creature's stored name
  std::string species;  // the species word
  double hunger50 = 0, hunger25 = 0, hunger10 = 0, hunger5 = 0;  // seconds until hunger reaches each level
  double waterHalf = 0, waterNearDeath = 0;                       // seconds until water reaches 50 and 15
  int day = 1;
};

// The next anniversary day after `day`: the first of 10, 30, 50, 100, 200, 300, 365 above it, or
// the next full hundred.
int NextAnniversaryDay(int day);
std::vector<Reminder> BuildReminders(const ReminderInputs& in);

}  // namespace pelluvia
