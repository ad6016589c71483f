/*
 * Each beginning of the paragraph and each code point is measured once up front; Bounds then works
 * by arithmetic and turns to Measured, which remembers its answers, only near the limit. The code
 * points and the measure are held by reference and must outlive the object.
 */
#include "platform/render/LineWidths.h"

namespace pelluvia {

// One view can span the range only because the texts of the code points lie end to end in a single
// buffer.
std::string_view Join(const std::vector<CodePoint>& p, size_t from, size_t to) {
  if (from >= to) return {};
  const char* begin = p[from].text.data();
  return {begin, static_cast<size_t>(p[to - 1].text.data() + p[to - 1].text.size() - begin)};
}

LineWidths::LineWidths(const std::vector<CodePoint>& p, int width, const Measure& measure)
    : p_(p), width_(width), measure_(measure), prefix_(p.size() + 1), alone_(p.size()) {
  for (size_t i = 0; i < p.size(); ++i) {
    prefix_[i + 1] = measure(Join(p, 0, i + 1));
    alone_[i] = measure(p[i].text);
  }
}

LineWidths::Range LineWidths::Bounds(size_t start, size_t end) {
  if (end <= start) return {0, 0};
  if (end == start + 1) return {alone_[start], alone_[start]};
  const int guess = alone_[start] + prefix_[end] - prefix_[start + 1];
  // With a width of 100, guesses from 99 to 102 are measured; 98 gives 96 to 100, which surely
  // fits, and 103 gives 101 to 105, which surely does not.
  if (guess - kSlack <= width_ && guess + kSlack > width_) {
    const int used = Measured(start, end);
    return {used, used};
  }
  return {guess - kSlack, guess + kSlack};
}

int LineWidths::Measured(size_t start, size_t end) {
  auto [it, fresh] = measured_.try_emplace({start, end});
  if (fresh) it->second = measure_(Join(p_, start, end));
  return it->second;
}

}  // namespace pelluvia
