/*
 * Builds the title and text shown with a new code, in Japanese, English or both. The wording is
 * chosen once from the request's language header and passed to the title and the text, so the two
 * agree. Lifetimes go through one unit table, so both languages state the same number and unit.
 */
#include "TransferWording.h"

#include "OtherAppsPage.h"

namespace pelluvia::server {
namespace {

struct Unit {
  int64_t seconds;
  const char* ja;
  const char* one;
  const char* many;
};

// Whole days only when the lifetime is whole days; otherwise rounded down to the hour, the
// minute or the second, so the text never promises longer than the code lasts.
const Unit& UnitFor(int64_t seconds) {
  // Ordered from largest to smallest: the loop below takes the first unit that fits.
  static constexpr Unit kUnits[] = {
      {86'400, "日", "day", "days"}, {3'600, "時間", "hour", "hours"}, {60, "分", "minute", "minutes"}, {1, "秒", "second", "seconds"}};
  // 604,800 s is "7 days", but 90,000 s is no whole number of days and falls through to "25
  // hours".
  if (seconds >= 86'400 && seconds % 86'400 == 0) return kUnits[0];
  for (size_t i = 1; i < std::size(kUnits); ++i) {
    if (seconds >= kUnits[i].seconds) return kUnits[i];
  }
  // Reached only below one second, so zero reads "0 seconds" and the division by the unit stays
  // valid.
  return kUnits[3];
}

std::string Japanese(const std::string& code, int64_t lifetime, bool replaces) {
  std::string text = "機種変更コード: " + code + "\n新しい端末で" + LifetimeJa(lifetime) +
                     "以内に入力してください。使えるのは1回だけです。";
  if (replaces) text += "\nこの端末で前に発行したコードは使えなくなりました。";
  return text;
}

std::string English(const std::string& code, int64_t lifetime, bool replaces) {
  std::string text = "Your transfer code: " + code + "\nEnter it on your new device within " + LifetimeEn(lifetime) +
                     ". It can be used once.";
  if (replaces) text += "\nAny code this device was given before no longer works.";
  return text;
}

}  // namespace

Wording WordingFor(const std::string* acceptLanguage) {
  // Only a missing header gives both languages; one that is present, even if empty, is settled by
  // PrefersJapanese.
  if (!acceptLanguage) return Wording::kBoth;
  return PrefersJapanese(*acceptLanguage) ? Wording::kJapanese : Wording::kEnglish;
}

std::string LifetimeJa(int64_t seconds) {
  const Unit& unit = UnitFor(seconds);
  return std::to_string(seconds / unit.seconds) + unit.ja;
}

std::string LifetimeEn(int64_t seconds) {
  const Unit& unit = UnitFor(seconds);
  // The singular follows the rounded count: 5,400 s gives "1 hour".
  const int64_t count = seconds / unit.seconds;
  return std::to_string(count) + " " + (count == 1 ? unit.one : unit.many);
}

std::string IssueTitle(Wording wording) {
  switch (wording) {
    case Wording::kJapanese: return "機種変更コード";
    case Wording::kEnglish: return "Transfer code";
    case Wording::kBoth: break;
  }
  return "機種変更コード / Transfer code";
}

std::string IssueText(const std::string& code, int64_t lifetimeSeconds, Wording wording, bool replacesEarlier) {
  switch (wording) {
    case Wording::kJapanese: return Japanese(code, lifetimeSeconds, replacesEarlier);
    case Wording::kEnglish: return English(code, lifetimeSeconds, replacesEarlier);
    case Wording::kBoth: break;
  }
  return Japanese(code, lifetimeSeconds, replacesEarlier) + "\n\n" + English(code, lifetimeSeconds, replacesEarlier);
}

}  // namespace pelluvia::server
