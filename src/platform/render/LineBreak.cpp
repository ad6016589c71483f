#include "platform/render/LineBreak.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/render/BreakPlaces.h"

namespace pelluvia {

namespace {
using Measure = std::function<int(std::string_view)>;
using Lines = std::vector<std::pair<size_t, size_t>>;  // code point ranges, blanks at the ends left out

std::string_view Join(const std::vector<CodePoint>& p, size_t from, size_t to) {
  if (from >= to) return {};
  const char* begin = p[from].text.data();
  return {begin, static_cast<size_t>(p[to - 1].text.data() + p[to - 1].text.size() - begin)};
}

// Where the line broken before p[at] ends, and where the next begins: blanks go at a break.
size_t TrimEnd(const std::vector<CodePoint>& p, size_t from, size_t at) {
  while (at > from && IsBlank(p[at - 1].code)) --at;
  return at;
}
size_t SkipBlanks(const std::vector<CodePoint>& p, size_t at) {
  while (at < p.size() && IsBlank(p[at].code)) ++at;
  return at;
}

// Greedily: each line as long as it may be.
Lines Greedy(const std::vector<CodePoint>& p, const std::vector<double>& cost, int width, const Measure& measure) {
  Lines lines;
  size_t start = 0;
  while (start < p.size()) {
    // The longest run from `start` that fits; at least one code point, so a line always advances.
    size_t end = start + 1;
    while (end < p.size() && measure(Join(p, start, end + 1)) <= width) ++end;
    if (end < p.size()) {
      // Back off to the last place a line may end; with none, break where it stopped fitting.
      size_t cut = end;
      while (cut > start + 1 && cost[cut] == kForbidden) --cut;
      if (cost[cut] != kForbidden) end = cut;
    }
    lines.emplace_back(start, TrimEnd(p, start, end));
    start = SkipBlanks(p, end);
  }
  return lines;
}

// Balanced: the breaks that cost least in all, where fewer lines always win, then breaking only
// where the rules allow, then full lines, words kept whole and no orphan of a last line. A line
// is costed by its empty share squared, so the lines fill the width and no line is left much
// shorter than the text needs.
Lines Balanced(const std::vector<CodePoint>& p, const std::vector<double>& cost, int width, const Measure& measure) {
  constexpr double kLine = 1e3, kForced = 1e6;
  const size_t n = p.size();
  const double w = std::max(width, 1);
  std::vector<double> best(n + 1, std::numeric_limits<double>::infinity());
  std::vector<size_t> from(n + 1, 0);
  best[0] = 0;
  for (size_t b = 0; b < n; ++b) {
    if (best[b] == std::numeric_limits<double>::infinity()) continue;
    const size_t start = b == 0 ? 0 : SkipBlanks(p, b);
    if (start == n) {  // only blanks after the break: they go with it
      if (best[b] < best[n]) best[n] = best[b], from[n] = b;
      continue;
    }
    for (size_t end = start + 1; end <= n; ++end) {
      const size_t shown = TrimEnd(p, start, end);
      const int used = measure(Join(p, start, shown));
      if (used > width && end > start + 1) break;
      double c = kLine;
      if (end < n) {
        c += cost[end] == kForbidden ? kForced : cost[end];
        const double empty = (w - used) / w;
        c += empty * empty;
      } else if (b > 0) {
        // A last line of a character or two, or much under a third of the width, reads as an orphan.
        const double shortBy = std::max(0.0, 0.35 - used / w);
        c += shortBy * shortBy * 6 + (shown - start <= 2 ? 0.3 : 0);
      }
      if (best[b] + c < best[end]) best[end] = best[b] + c, from[end] = b;
    }
  }
  Lines lines;
  for (size_t end = n; end > 0;) {
    const size_t b = from[end];
    const size_t start = b == 0 ? 0 : SkipBlanks(p, b);
    if (start < end) lines.emplace_back(start, TrimEnd(p, start, end));
    end = b;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

void BreakParagraph(std::string_view paragraph, int width, const Measure& measure, bool balance, std::string& out) {
  const auto p = CodePoints(paragraph);
  const auto cost = BreakCosts(p);
  Lines lines = Greedy(p, cost, width, measure);
  if (balance && lines.size() > 1) {
    Lines even = Balanced(p, cost, width, measure);
    if (even.size() <= lines.size()) lines = std::move(even);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(Join(p, lines[i].first, lines[i].second));
  }
}
}  // namespace

std::string BreakLines(const std::string& text, int width, const Measure& measure, bool balance) {
  std::string out;
  std::string_view rest(text);
  for (;;) {
    const size_t nl = rest.find('\n');
    BreakParagraph(rest.substr(0, nl), width, measure, balance, out);
    if (nl == std::string_view::npos) break;
    out.push_back('\n');
    rest.remove_prefix(nl + 1);
  }
  return out;
}

}  // namespace pelluvia
