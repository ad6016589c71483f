#include "rules/NameRules.h"

#include <unictype.h>
#include <unigbrk.h>

#include <cstdint>

namespace pelluvia::rules {

namespace {

// Strict UTF-8: the code point at `i` and its length, or nullopt.
struct CodePoint {
  char32_t value;
  size_t length;
};

std::optional<CodePoint> DecodeAt(std::string_view s, size_t i) {
  const auto lead = static_cast<uint8_t>(s[i]);
  size_t extra = 0;
  uint32_t cp = 0;
  if (lead == 0) return std::nullopt;  // no name needs it, and PostgreSQL text cannot hold it
  if (lead < 0x80) {
    cp = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + extra >= s.size() && extra > 0) return std::nullopt;
  for (size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<uint8_t>(s[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  static constexpr uint32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return CodePoint{cp, extra + 1};
}

// The extended grapheme cluster rules, fed one code point at a time. libunistring gives the
// properties; its own pairwise break test cannot see emoji sequences or flag pairs.
class ClusterBreaks {
 public:
  // True when a new character begins with `cp`.
  bool BreakBefore(char32_t cp) {
    const int cls = uc_graphemeclusterbreak_property(cp);
    const bool pict = uc_is_property_extended_pictographic(cp);
    const bool brk = Decide(cls, pict);
    riRun_ = cls == GBP_RI ? riRun_ + 1 : 0;
    emojiZwj_ = emoji_ && cls == GBP_ZWJ;
    emoji_ = pict || (emoji_ && cls == GBP_EXTEND);
    prev_ = cls;
    return brk;
  }

 private:
  static bool Control(int c) { return c == GBP_CONTROL || c == GBP_CR || c == GBP_LF; }

  bool Decide(int cls, bool pict) const {
    if (prev_ < 0) return true;
    if (prev_ == GBP_CR && cls == GBP_LF) return false;
    if (Control(prev_) || Control(cls)) return true;
    if (prev_ == GBP_L && (cls == GBP_L || cls == GBP_V || cls == GBP_LV || cls == GBP_LVT)) return false;
    if ((prev_ == GBP_LV || prev_ == GBP_V) && (cls == GBP_V || cls == GBP_T)) return false;
    if ((prev_ == GBP_LVT || prev_ == GBP_T) && cls == GBP_T) return false;
    if (cls == GBP_EXTEND || cls == GBP_ZWJ || cls == GBP_SPACINGMARK || prev_ == GBP_PREPEND) return false;
    if (emojiZwj_ && pict) return false;
    if (prev_ == GBP_RI && cls == GBP_RI) return riRun_ % 2 == 0;  // flags pair up
    return true;
  }

  int prev_ = -1;
  size_t riRun_ = 0;       // regional indicators just before
  bool emoji_ = false;     // just after a pictograph and its extenders
  bool emojiZwj_ = false;  // just after a pictograph, its extenders and a joiner
};

// Calls onCharacter(end) with the end of each whole character, in order, until it answers false.
// Answers false when the walk stopped at a byte that is not valid UTF-8.
template <class OnCharacter>
bool Walk(std::string_view s, OnCharacter onCharacter) {
  ClusterBreaks breaks;
  bool open = false;  // a character has begun
  size_t i = 0;
  while (i < s.size()) {
    auto cp = DecodeAt(s, i);
    if (!cp) {
      if (open) onCharacter(i);
      return false;
    }
    if (breaks.BreakBefore(cp->value) && open && !onCharacter(i)) return true;
    open = true;
    i += cp->length;
  }
  if (open) onCharacter(i);
  return true;
}

}  // namespace

std::optional<size_t> CountCharacters(std::string_view utf8) {
  size_t n = 0;
  if (!Walk(utf8, [&](size_t) { return ++n, true; })) return std::nullopt;
  return n;
}

std::string_view FitName(std::string_view utf8) {
  size_t n = 0, kept = 0;
  Walk(utf8, [&](size_t end) {
    if (++n > kMaxNameCharacters || end > kMaxNameBytes) return false;
    kept = end;
    return true;
  });
  return utf8.substr(0, kept);
}

std::string_view FirstCharacters(std::string_view utf8, size_t count) {
  size_t n = 0, kept = 0;
  Walk(utf8, [&](size_t end) {
    if (++n > count) return false;
    kept = end;
    return true;
  });
  return utf8.substr(0, kept);
}

bool IsValidName(std::string_view utf8) {
  if (utf8.size() > kMaxNameBytes) return false;
  auto n = CountCharacters(utf8);
  return n && *n <= kMaxNameCharacters;
}

}  // namespace pelluvia::rules
