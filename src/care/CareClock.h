// The care clock's shared rules over the preference store: timestamps written as date strings,
// read back as local wall-clock ticks, and seconds passed since them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pelluvia {

class World;

namespace CareClock {
// The current moment as a date string.
std::string NowDateString(World& world);
// The current local wall-clock time in ticks.
int64_t NowLocalTicks(World& world);
// Reads a date string back as local wall-clock ticks with the world's zone rules.
std::optional<int64_t> Read(World& world, const std::string& text);
// The stored date string of `key`; when missing or empty, the current time is written first.
// An unreadable stored text is logged and replaced the same way, so a damaged store cannot stop
// the game at every launch.
std::string Stored(World& world, const std::string& key);
// Writes the current time to `key` (pending until the next save of the store).
void Stamp(World& world, const std::string& key);
// Seconds since the moment stored under `key` (missing-key rule applies).
double PassedSeconds(World& world, const std::string& key);
}  // namespace CareClock

}  // namespace pelluvia
