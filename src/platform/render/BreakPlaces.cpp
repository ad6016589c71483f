#include "platform/render/BreakPlaces.h"

#include <unilbrk.h>

#include <algorithm>
#include <cstdint>

namespace pelluvia {

std::vector<CodePoint> CodePoints(std::string_view s) {
  std::vector<CodePoint> out;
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

namespace {
bool Among(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

constexpr std::u32string_view kOpening = U"（［｛「『〔〈《【〘〖〝‘“([{";
constexpr std::u32string_view kClosing = U"）］｝」』〕〉》】〙〗〟’”)]}";

// Never at the start of a line, whatever Unicode's classes allow: Japanese readers expect these
// to stay with what they follow.
bool NoStart(char32_t c) {
  return Among(c, U"、。，．・：；？！゛゜ヽヾゝゞ々ー〜～…‥‐゠ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ,.!?:;%") ||
         Among(c, kClosing) || (c >= 0x31F0 && c <= 0x31FF);  // small katakana for Ainu
}
// Never at the end of a line.
bool NoEnd(char32_t c) { return Among(c, kOpening); }

enum class Kind { Hiragana, Katakana, Kanji, Latin, Digit, Opening, Closing, ClauseEnd, Blank, Other };

Kind KindOf(char32_t c) {
  if (c == U' ' || c == U'\u3000') return Kind::Blank;
  if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x309D && c <= 0x309F)) return Kind::Hiragana;
  if ((c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
      (c >= 0xFF66 && c <= 0xFF9F))
    return Kind::Katakana;
  if ((c >= 0x3005 && c <= 0x3007) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF))
    return Kind::Kanji;
  if ((c >= U'0' && c <= U'9') || (c >= 0xFF10 && c <= 0xFF19)) return Kind::Digit;
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
      (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
    return Kind::Latin;
  if (Among(c, kOpening)) return Kind::Opening;
  if (Among(c, kClosing)) return Kind::Closing;
  if (Among(c, U"、。，．！？：；…‥")) return Kind::ClauseEnd;
  return Kind::Other;
}

bool Japanese(Kind k) { return k == Kind::Hiragana || k == Kind::Katakana || k == Kind::Kanji; }

// Hiragana that end a phrase when they follow a word: a line may well end after them.
bool Particle(char32_t c) { return Among(c, U"をはがにでともへのや"); }

// Words written in kana that a line should not split, and whose edges are good places for one
// to end (ありがとう|ございます, して|あげ). The polite endings come first: they are not split
// either, yet still belong to the verb before them (終了し|ますか).
constexpr std::u32string_view kPoliteEndings[] = {U"ます", U"ますか", U"ました", U"ません", U"ましょう",
                                                  U"です", U"ですか", U"でした"};
constexpr std::u32string_view kKanaWords[] = {
    U"ください", U"ございます", U"ありがとう", U"いただけ", U"いただき", U"しまい", U"しまう", U"とっても", U"とても",
    U"もう", U"よろしい", U"ように", U"ような", U"よう", U"から", U"まで", U"だけ", U"しだい", U"ずつ", U"これ",
    U"それ", U"この", U"その", U"どの", U"ここ", U"あなた", U"いつも", U"はじめ", U"あげ", U"いっぱい", U"そのまま",
    U"なり", U"なっ", U"でき", U"おき", U"いる", U"ある", U"あり", U"みて", U"みま", U"たら", U"ため", U"もし",
    U"さっそく", U"おなか", U"すこし"};

struct KanaMarks {
  std::vector<char> inside, edge, politeStart;  // by break index
};

KanaMarks MarkKanaWords(const std::vector<CodePoint>& p) {
  KanaMarks m{std::vector<char>(p.size() + 1), std::vector<char>(p.size() + 1), std::vector<char>(p.size() + 1)};
  auto mark = [&](std::u32string_view w, bool polite) {
    for (size_t at = 0; at + w.size() <= p.size(); ++at) {
      size_t k = 0;
      while (k < w.size() && p[at + k].code == w[k]) ++k;
      if (k < w.size()) continue;
      for (size_t i = at + 1; i < at + w.size(); ++i) m.inside[i] = 1;
      m.edge[at] = m.edge[at + w.size()] = 1;
      if (polite) m.politeStart[at] = 1;
    }
  };
  for (std::u32string_view w : kPoliteEndings) mark(w, true);
  for (std::u32string_view w : kKanaWords) mark(w, false);
  return m;
}

// How much a permitted break before p[i] splits what belongs together.
double Cost(const std::vector<CodePoint>& p, const KanaMarks& marks, size_t i) {
  const char32_t a = p[i - 1].code, b = p[i].code;
  const Kind ka = KindOf(a), kb = KindOf(b);
  const Kind kBefore = i >= 2 ? KindOf(p[i - 2].code) : Kind::Other;
  if (ka == Kind::Blank || ka == Kind::ClauseEnd) return 0;
  if (kb == Kind::Opening) return 0.01;
  if (ka == Kind::Closing) return kb == Kind::Hiragana ? 0.1 : 0;
  if (a == U'-' || a == U'\u2010') return 0.05;  // a hyphenated word: "save-|code"
  if (a == U'/') return 0.08;                     // addresses and paths
  if (ka == Kind::Katakana && kb == Kind::Katakana) return 0.3;  // one loanword
  if (ka == Kind::Digit && (Japanese(kb) || kb == Kind::Latin)) return 0.3;  // a number and its unit
  if (ka == Kind::Hiragana && kb == Kind::Hiragana) {
    if (marks.inside[i]) return 0.3;
    if (marks.politeStart[i]) return 0.12;  // still the verb's: 終了し|ますか
    // After a particle that follows a word (餌を|やり, 綺麗に|なり), unless another one follows (には).
    const bool afterWord = kBefore != Kind::Hiragana && kBefore != Kind::Other && kBefore != Kind::Blank;
    if (afterWord && Particle(a) && !Among(b, U"はもの")) return 0.01;
    if (a == U'て' || marks.edge[i]) return 0.04;  // after a verb's て form, or at a word's edge
    return 0.12;
  }
  if (kb == Kind::Hiragana && ka != Kind::Hiragana) return 0.2;  // okurigana or a particle: 育|て, クラゲ|は
  if (ka == Kind::Kanji && kb == Kind::Kanji) return 0.15;         // inside a compound: 水|槽
  if (ka == Kind::Hiragana && (kb == Kind::Kanji || kb == Kind::Katakana)) {
    // One kana between kanji that is no particle binds a compound: 書き|込め, 引き|継ぎ.
    if (kb == Kind::Kanji && kBefore == Kind::Kanji && !Particle(a)) return 0.2;
    return 0.02;  // a word starts
  }
  if (Japanese(ka) && (kb == Kind::Latin || kb == Kind::Digit)) return 0.02;
  return 0.05;
}
}  // namespace

std::vector<double> BreakCosts(const std::vector<CodePoint>& p) {
  std::vector<double> cost(p.size(), kForbidden);
  if (p.size() < 2) return cost;
  std::vector<uint32_t> codes(p.size());
  for (size_t i = 0; i < p.size(); ++i) codes[i] = p[i].code;
  std::vector<char> lb(p.size());
  u32_possible_linebreaks(codes.data(), codes.size(), "UTF-8", lb.data());
  const KanaMarks marks = MarkKanaWords(p);
  for (size_t i = 1; i < p.size(); ++i) {
    const char32_t a = p[i - 1].code, b = p[i].code;
    // A mandatory break inside the paragraph (a carriage return, a line separator) may break after it.
    const bool allowed = lb[i] == UC_BREAK_POSSIBLE || lb[i] == UC_BREAK_HYPHENATION ||
                         lb[i - 1] == UC_BREAK_MANDATORY;
    // None inside a name or number with a point in it (google.com, 090004.png, 1.5), as Unicode's
    // rules have it and libunistring does not.
    const bool infix = (a == U'.' || a == U',' || a == U':') && (KindOf(b) == Kind::Latin || KindOf(b) == Kind::Digit);
    if (!allowed || infix || NoStart(b) || NoEnd(a)) continue;
    cost[i] = Cost(p, marks, i);
  }
  return cost;
}

}  // namespace pelluvia
