#include "platform/render/LineBreak.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace pelluvia {

namespace {
struct Piece {
  std::string_view text;  // one code point
  char32_t code;
};

std::vector<Piece> CodePoints(std::string_view s) {
  std::vector<Piece> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    size_t len = std::min(n, s.size() - i);
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    bool whole = len == n;
    for (size_t k = 1; k < len; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      whole = whole && (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    // A byte that starts no well-formed sequence (cut short, overlong, a surrogate) stands alone
    // as a replacement character: it never reads as a blank to break at and drop.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (n > 1 && (!whole || c < kLeast[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) {
      len = 1;
      c = U'\uFFFD';
    } else if (n == 1 && b >= 0x80) {
      c = U'\uFFFD';
    }
    out.push_back({s.substr(i, len), c});
    i += len;
  }
  return out;
}

bool Among(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Never at the start of a line.
bool NoStart(char32_t c) {
  return Among(c, U"、。，．・：；？！゛゜ヽヾゝゞ々ー）］｝」』〕〉》】〙〗〟’”ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
                  U"～…‥,.!?:;)]}%") ;
}
// Never at the end of a line.
bool NoEnd(char32_t c) { return Among(c, U"（［｛「『〔〈《【〘〖〝‘“([{"); }

// Japanese and Chinese characters and their punctuation break between any two.
bool Ideographic(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// May a line end between a and b?
bool BreakBetween(const Piece& a, const Piece& b) {
  if (NoStart(b.code) || NoEnd(a.code)) return false;
  if (a.code == U' ') return true;
  return Ideographic(a.code) || Ideographic(b.code);
}

std::string_view Join(const std::vector<Piece>& p, size_t from, size_t to) {
  if (from >= to) return {};
  const char* begin = p[from].text.data();
  return {begin, static_cast<size_t>(p[to - 1].text.data() + p[to - 1].text.size() - begin)};
}

// One paragraph (no line breaks in it), greedily: each line as long as it may be.
void Greedy(const std::vector<Piece>& p, int width, const std::function<int(std::string_view)>& measure,
            std::vector<std::pair<size_t, size_t>>& lines) {
  lines.clear();
  size_t start = 0;
  while (start < p.size()) {
    // The longest run from `start` that fits; at least one code point, so a line always advances.
    size_t end = start + 1;
    while (end < p.size() && measure(Join(p, start, end + 1)) <= width) ++end;
    if (end < p.size()) {
      // Back off to the last place a line may end; with none, break where it stopped fitting.
      size_t cut = end;
      while (cut > start + 1 && !BreakBetween(p[cut - 1], p[cut])) --cut;
      if (cut > start + 1 || BreakBetween(p[start], p[start + 1])) end = cut;
    }
    size_t last = end;
    while (last > start && p[last - 1].code == U' ') --last;  // a line does not end in spaces
    lines.emplace_back(start, last);
    start = end;
    while (start < p.size() && p[start].code == U' ') ++start;  // nor does the next begin with them
  }
}

// A last line this short reads as an orphan (「か？」 alone under a full line).
bool Orphan(const std::vector<std::pair<size_t, size_t>>& lines, const std::vector<Piece>& p, int width,
            const std::function<int(std::string_view)>& measure) {
  if (lines.size() < 2) return false;
  const auto [from, to] = lines.back();
  return to - from <= 2 || measure(Join(p, from, to)) * 5 < width;
}

void BreakParagraph(std::string_view paragraph, int width, const std::function<int(std::string_view)>& measure,
                    bool balance, std::string& out) {
  const auto p = CodePoints(paragraph);
  std::vector<std::pair<size_t, size_t>> lines;
  Greedy(p, width, measure, lines);
  if (balance && Orphan(lines, p, width, measure)) {
    // Balanced: the narrowest width that still needs no more lines, so the words spread evenly.
    const size_t count = lines.size();
    int lo = width / 2, hi = width;
    std::vector<std::pair<size_t, size_t>> trial;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      Greedy(p, mid, measure, trial);
      if (trial.size() <= count) hi = mid;
      else lo = mid + 1;
    }
    Greedy(p, hi, measure, trial);
    if (trial.size() == count && !Orphan(trial, p, width, measure)) lines = trial;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(Join(p, lines[i].first, lines[i].second));
  }
}
}  // namespace

std::string BreakLines(const std::string& text, int width, const std::function<int(std::string_view)>& measure,
                       bool balance) {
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
