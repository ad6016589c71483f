#include "platform/render/LineBreak.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/render/BreakPlaces.h"
#include "platform/render/LineWidths.h"

namespace pelluvia {

namespace {
using Measure = std::function<int(std::string_view)>;
using Lines = std::vector<std::pair<size_t, size_t>>;  // code point ranges, blanks at the ends left out

enum class Form { Greedy, Balanced, BalancedMeasuringEach };
constexpr double kNone = std::numeric_limits<double>::infinity();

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
double LineCost(const std::vector<double>& cost, int width, size_t b, size_t start, size_t end, size_t shown,
                int used) {
  constexpr double kLine = 1e3, kForced = 1e6;
  const double w = std::max(width, 1);
  double c = kLine;
  if (end < cost.size()) {
    c += cost[end] == kForbidden ? kForced : cost[end];
    const double empty = (w - used) / w;
    c += empty * empty;
  } else if (b > 0) {
    // A last line of a character or two, or much under a third of the width, reads as an orphan.
    const double shortBy = std::max(0.0, 0.35 - used / w);
    c += shortBy * shortBy * 6 + (shown - start <= 2 ? 0.3 : 0);
  }
  return c;
}

// The lines, back from the end by where each best way to a break came from.
Lines Trace(const std::vector<CodePoint>& p, const std::vector<size_t>& from) {
  Lines lines;
  for (size_t end = p.size(); end > 0;) {
    const size_t b = from[end];
    const size_t start = b == 0 ? 0 : SkipBlanks(p, b);
    if (start < end) lines.emplace_back(start, TrimEnd(p, start, end));
    end = b;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

// Measuring every line that fits from every break.
Lines BalancedMeasuringEach(const std::vector<CodePoint>& p, const std::vector<double>& cost, int width,
                            const Measure& measure) {
  const size_t n = p.size();
  std::vector<double> best(n + 1, kNone);
  std::vector<size_t> from(n + 1, 0);
  best[0] = 0;
  for (size_t b = 0; b < n; ++b) {
    if (best[b] == kNone) continue;
    const size_t start = b == 0 ? 0 : SkipBlanks(p, b);
    if (start == n) {  // only blanks after the break: they go with it
      if (best[b] < best[n]) best[n] = best[b], from[n] = b;
      continue;
    }
    for (size_t end = start + 1; end <= n; ++end) {
      const size_t shown = TrimEnd(p, start, end);
      const int used = measure(Join(p, start, shown));
      if (used > width && end > start + 1) break;
      const double c = LineCost(cost, width, b, start, end, shown, used);
      if (best[b] + c < best[end]) best[end] = best[b] + c, from[end] = b;
    }
  }
  return Trace(p, from);
}

// The same breaks, measuring only the lines that might be among them. The guessed widths
// (LineWidths.h) give each line a least cost; a line whose least way to its start, plus its own
// least, plus the least way on from its end, costs more than one whole way does measured is on no
// best way. The rest are measured and the breaks found as above, in the same order, so ties fall
// the same way.
Lines Balanced(const std::vector<CodePoint>& p, const std::vector<double>& cost, int width, const Measure& measure) {
  const size_t n = p.size();
  LineWidths widths(p, width, measure);
  struct Line {
    size_t b, start, end, shown;
    double least;  // the cost at the widest guess
    bool measured;
  };
  std::vector<Line> all;  // by break, then by end
  for (size_t b = 0; b < n; ++b) {
    const size_t start = b == 0 ? 0 : SkipBlanks(p, b);
    if (start == n) {
      all.push_back({b, n, n, n, 0, true});
      continue;
    }
    for (size_t end = start + 1; end <= n; ++end) {
      const size_t shown = TrimEnd(p, start, end);
      const LineWidths::Range used = widths.Bounds(start, shown);
      if (used.least > width && end > start + 1) break;
      all.push_back({b, start, end, shown, LineCost(cost, width, b, start, end, shown, used.most),
                     used.least == used.most});
    }
  }
  std::vector<double> toLeast(n + 1, kNone), onLeast(n + 1, kNone);
  std::vector<size_t> via(n + 1, 0);  // the line that ends there on the least way
  toLeast[0] = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (toLeast[all[i].b] + all[i].least < toLeast[all[i].end])
      toLeast[all[i].end] = toLeast[all[i].b] + all[i].least, via[all[i].end] = i;
  onLeast[n] = 0;
  for (size_t i = all.size(); i-- > 0;)
    onLeast[all[i].b] = std::min(onLeast[all[i].b], all[i].least + onLeast[all[i].end]);
  if (toLeast[n] == kNone) return BalancedMeasuringEach(p, cost, width, measure);
  auto exact = [&](const Line& l) {
    return l.start == n ? 0 : LineCost(cost, width, l.b, l.start, l.end, l.shown, widths.Measured(l.start, l.shown));
  };
  double bound = 0;
  for (size_t end = n; end > 0; end = all[via[end]].b) bound += exact(all[via[end]]);
  bound += 1e-6;  // rounding in the sums

  std::vector<double> best(n + 1, kNone);
  std::vector<size_t> from(n + 1, 0);
  best[0] = 0;
  for (const Line& l : all) {
    if (best[l.b] == kNone || toLeast[l.b] + l.least + onLeast[l.end] > bound) continue;
    if (!l.measured && l.end > l.start + 1 && widths.Measured(l.start, l.shown) > width)
      return BalancedMeasuringEach(p, cost, width, measure);  // a guess off by more than its slack
    const double c = exact(l);
    if (best[l.b] + c < best[l.end]) best[l.end] = best[l.b] + c, from[l.end] = l.b;
  }
  return Trace(p, from);
}

void BreakParagraph(std::string_view paragraph, int width, const Measure& measure, Form form, std::string& out) {
  const auto p = CodePoints(paragraph);
  const auto cost = BreakCosts(p);
  Lines lines = Greedy(p, cost, width, measure);
  if (form != Form::Greedy && lines.size() > 1) {
    Lines even = form == Form::Balanced ? Balanced(p, cost, width, measure)
                                        : BalancedMeasuringEach(p, cost, width, measure);
    if (even.size() <= lines.size()) lines = std::move(even);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(Join(p, lines[i].first, lines[i].second));
  }
}

std::string BreakLines(const std::string& text, int width, const Measure& measure, Form form) {
  std::string out;
  std::string_view rest(text);
  for (;;) {
    const size_t nl = rest.find('\n');
    BreakParagraph(rest.substr(0, nl), width, measure, form, out);
    if (nl == std::string_view::npos) break;
    out.push_back('\n');
    rest.remove_prefix(nl + 1);
  }
  return out;
}
}  // namespace

std::string BreakLines(const std::string& text, int width, const Measure& measure, bool balance) {
  return BreakLines(text, width, measure, balance ? Form::Balanced : Form::Greedy);
}

std::string BreakLinesMeasuringEach(const std::string& text, int width, const Measure& measure) {
  return BreakLines(text, width, measure, Form::BalancedMeasuringEach);
}

}  // namespace pelluvia
