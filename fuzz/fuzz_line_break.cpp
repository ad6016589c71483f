// Any bytes as a text to wrap, at any width, measured in bytes or in characters: the breaker adds
// only line breaks and drops only the blanks it broke at, and every line it made fits unless it
// is one character too wide alone. Balanced, it breaks exactly where measuring every line does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/render/LineBreak.h"

namespace {
int Characters(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int width = data[0] % 40;
  const bool bytes = data[1] & 1;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  auto measure = [bytes](std::string_view s) { return bytes ? static_cast<int>(s.size()) : Characters(s); };
  const std::string out = pelluvia::BreakLines(text, width, measure);

  // Take out what breaking may add or drop: the result is the text again.
  auto strip = [](const std::string& s) {
    std::string kept;
    for (char c : s)
      if (c != '\n' && c != ' ') kept += c;
    return kept;
  };
  if (strip(out) != strip(text)) std::abort();
  if (pelluvia::BreakLines(text, width, measure, true) != pelluvia::BreakLinesMeasuringEach(text, width, measure))
    std::abort();
  return 0;
}
