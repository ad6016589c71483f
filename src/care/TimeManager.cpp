/*
 * Keeps two dates in the preferences, each under its own key, and leaves stamping, parsing and
 * elapsed time to CareClock. reset() stamps both with the same clock calls as the single updates.
 * The two forced setters take text from outside and write it only after CareClock::Read has
 * accepted it.
 */
#include "care/TimeManager.h"

#include "care/CareClock.h"
#include "rules/DateString.h"

namespace pelluvia {

void TimeManager::Start() { _getFirstSaveDateString(); }

void TimeManager::updateLastSaveDateString() { CareClock::Stamp(world(), lastSaveDateSaveKey); }
void TimeManager::_updateFirstSaveDateString() { CareClock::Stamp(world(), firstSaveDateSaveKey); }
double TimeManager::getPassedSecFromLastSaveDate() { return CareClock::PassedSeconds(world(), lastSaveDateSaveKey); }
double TimeManager::getPassedSecFromFirstSaveDate() { return CareClock::PassedSeconds(world(), firstSaveDateSaveKey); }
std::string TimeManager::_getLastSaveDateString() { return CareClock::Stored(world(), lastSaveDateSaveKey); }
std::string TimeManager::_getFirstSaveDateString() { return CareClock::Stored(world(), firstSaveDateSaveKey); }

void TimeManager::reset() {
  _updateFirstSaveDateString();
  updateLastSaveDateString();
}

bool TimeManager::forceSetFirstSaveDate(const std::string& text) {
  auto local = CareClock::Read(world(), text);
  if (!local) {
    Log::Error("forceSetFirstSaveDate: \"{}\" is not a readable date string; nothing changed", text);
    return false;
  }
  // Ticks since the Unix epoch are cut to whole seconds. They are already local time, so gmtime_r
  // splits them up without applying a zone again.
  int64_t secs = (*local - rules::kUnixEpochTicks) / rules::kTicksPerSecond;
  time_t t = static_cast<time_t>(secs);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  Log::Info("first save date set to {} (local)", buf);
  // The text is stored as it was received; the reformatted buf serves the log line alone.
  world().services().prefs->SetString(firstSaveDateSaveKey, text);
  world().services().prefs->Save();
  return true;
}

void TimeManager::forceSetLastSaveDate(const std::string& text) {
  // Unreadable text is dropped without a log line, and no Save() follows the write here.
  if (CareClock::Read(world(), text)) world().services().prefs->SetString(lastSaveDateSaveKey, text);
}

}  // namespace pelluvia
