// Any text as a stored date string, read back in zones from -14 h to +14 h: the reading gives a
// moment inside the valid range or nothing, and a tick count written as a date string reads back
// as itself (moved by the zone).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/DateString.h"

using namespace pelluvia::rules;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int64_t offset = (static_cast<int64_t>(data[0] % 57) - 28) * 1800;  // half hours either side
  const auto zone = [offset](int64_t) { return offset; };
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto local = ReadDateString(text, zone);
  if (local && (*local < 0 || *local > kMaxTicks)) std::abort();

  int64_t ticks = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
  if (ec == std::errc() && ticks >= 0 && ticks <= kMaxTicks) {
    const auto back = ReadDateString(MakeDateString(ticks), zone);
    int64_t expected = ticks + offset * kTicksPerSecond;
    if (expected < 0) expected += kTicksPerDay;
    if (expected <= kMaxTicks ? !back || *back != expected : back.has_value()) std::abort();
    if (back && PassedSeconds(*back, *back) != 0) std::abort();
  }
  return 0;
}
