// The words of the issue dialog: in the language the request asks for (both when it names none),
// with the code, how long it stays valid said truly at any lifetime, and what becomes of earlier
// codes.
#pragma once
#include <cstdint>
#include <string>

namespace pelluvia::server {

enum class Wording { kBoth, kJapanese, kEnglish };

// From the request's Accept-Language; nullptr when the header is missing.
Wording WordingFor(const std::string* acceptLanguage);
std::string IssueTitle(Wording wording);
// `replacesEarlier`: the request named its device, so its earlier unused codes were revoked.
std::string IssueText(const std::string& groupedCode, int64_t lifetimeSeconds, Wording wording, bool replacesEarlier);
// "7日", "12時間" / "7 days", "1 hour": the largest unit that says no more than the truth.
std::string LifetimeJa(int64_t seconds);
std::string LifetimeEn(int64_t seconds);

}  // namespace pelluvia::server
