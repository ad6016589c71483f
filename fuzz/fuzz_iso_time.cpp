// Any text as an ISO 8601 time (the --clock flag, the script's clock line, the reminder file): a
// refused text leaves the result alone; an accepted one is a moment of the years 0000 to 9999.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  int64_t micros = 7;
  const bool ok = pelluvia::ParseIsoTime(text, micros);
  if (!ok) {
    if (micros != 7) std::abort();
    return 0;
  }
  constexpr int64_t kDay = 86400;
  constexpr int64_t lo = (-62'167'219'200LL - kDay) * 1'000'000, hi = (253'402'300'800LL + kDay) * 1'000'000;
  if (text.size() < 20 || micros < lo || micros > hi) std::abort();
  return 0;
}
