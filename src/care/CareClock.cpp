/*
 * Turns the world's clock into date strings and local ticks, and measures the time since a stored
 * moment. PassedSeconds goes through Stored, which stamps a missing or unreadable key first, so
 * such a key counts from now.
 */
#include "care/CareClock.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "platform/World.h"
#include "rules/DateString.h"

namespace pelluvia::CareClock {

namespace {
IClock& ClockOf(World& w) { return *w.services().clock; }

// Takes ticks but returns seconds: the zone offset in force at that moment, which may differ from
// today's.
int64_t OffsetTicksAt(World& w, int64_t utcTicks) {
  int64_t unixSeconds = rules::UnixMicrosFromTicks(utcTicks) / 1'000'000;
  return ClockOf(w).UtcOffsetSecondsAt(unixSeconds);
}
}  // namespace

std::string NowDateString(World& world) {
  return rules::MakeDateString(rules::TicksFromUnixMicros(ClockOf(world).NowUnixMicros()));
}

int64_t NowLocalTicks(World& world) {
  int64_t micros = ClockOf(world).NowUnixMicros();
  int64_t offset = ClockOf(world).UtcOffsetSecondsAt(micros / 1'000'000);
  return rules::TicksFromUnixMicros(micros) + offset * rules::kTicksPerSecond;
}

std::optional<int64_t> Read(World& world, const std::string& text) {
  return rules::ReadDateString(text, [&world](int64_t utcTicks) { return OffsetTicksAt(world, utcTicks); });
}

std::string Stored(World& world, const std::string& key) {
  IPreferences& prefs = *world.services().prefs;
  std::string text = prefs.GetString(key, "");
  if (!text.empty() && Read(world, text)) return text;
  if (!text.empty()) Log::Error("care clock: the stored {} \"{}\" is unreadable; counting it as now", key, text);
  Stamp(world, key);
  return prefs.GetString(key, "");
}

void Stamp(World& world, const std::string& key) { world.services().prefs->SetString(key, NowDateString(world)); }

double PassedSeconds(World& world, const std::string& key) {
  // Dereferenced without a test because Stored returns text that Read accepted or that was just
  // stamped. It runs before the clock is read for now, so a fresh stamp is not later than now.
  int64_t stored = *Read(world, Stored(world, key));
  return rules::PassedSeconds(NowLocalTicks(world), stored);
}

}  // namespace pelluvia::CareClock
