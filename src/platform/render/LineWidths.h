// The widths of a paragraph's candidate lines without measuring each one: from the width of every
// beginning of the paragraph and of every code point alone, each measured once. The width of
// p[start, end) is then that of p[start] alone plus what p[start + 1, end) adds to the beginning
// before it, which counts the kerning inside the line and leaves out the pair across its start:
// right to within kSlack pixels, the font rounding each end. A line whose range straddles the
// width is measured, so which lines fit is exact.
#pragma once
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/BreakPlaces.h"

namespace pelluvia {

// The bytes of p[from, to).
std::string_view Join(const std::vector<CodePoint>& p, size_t from, size_t to);

class LineWidths {
 public:
  using Measure = std::function<int(std::string_view)>;
  static constexpr int kSlack = 2;
  struct Range {
    int least, most;  // equal when measured
  };

  LineWidths(const std::vector<CodePoint>& p, int width, const Measure& measure);
  // Measured when a single code point or when the line may or may not fit, guessed otherwise.
  Range Bounds(size_t start, size_t end);
  int Measured(size_t start, size_t end);

 private:
  const std::vector<CodePoint>& p_;
  int width_;
  const Measure& measure_;
  std::vector<int> prefix_, alone_;  // by code point: p[0, i) and p[i]
  std::map<std::pair<size_t, size_t>, int> measured_;
};

}  // namespace pelluvia
