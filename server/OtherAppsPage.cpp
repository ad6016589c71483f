/*
 * Builds the house-ad page as one string, with a fixed frame and one card per ad in the order
 * given. Ad texts and addresses go through EscapeHtml before they join the page. PrefersJapanese
 * reads the language header to choose the fixed wording; the ads' own texts stay as stored. No
 * state is kept between calls.
 */
#include "OtherAppsPage.h"

#include <cctype>

#include "rules/WebAddress.h"

namespace pelluvia::server {
namespace {

// Escaped text whose line breaks stay line breaks.
std::string Paragraph(std::string_view text) {
  std::string out;
  // Escaping comes first: done after the breaks were inserted, it would turn the break tags into
  // visible text.
  for (char c : EscapeHtml(text)) {
    if (c == '\n') out += "<br>";
    else out += c;
  }
  return out;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // One pass over the input, so the ampersands of the entities written here are not escaped a
    // second time.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool PrefersJapanese(std::string_view header) {
  // The first language named; weights are rarely out of order, and a wrong guess costs only wording.
  while (!header.empty() && (header.front() == ' ' || header.front() == '\t')) header.remove_prefix(1);
  if (header.size() < 2) return false;
  // The cast matters because tolower is undefined for negative char values, which bytes above 127
  // can be.
  const bool ja = std::tolower(static_cast<unsigned char>(header[0])) == 'j' &&
                  std::tolower(static_cast<unsigned char>(header[1])) == 'a';
  // The two letters must be the whole primary tag: "ja", "ja-JP" and "ja,en" pass, "jav" does not,
  // and "en,ja" failed above.
  return ja && (header.size() == 2 || header[2] == '-' || header[2] == ',' || header[2] == ';' || header[2] == ' ');
}

std::string RenderOtherAppsPage(const std::vector<HouseAd>& ads, bool japanese) {
  const char* title = japanese ? "ほかのアプリ" : "Other apps";
  const char* empty = japanese ? "ご紹介できるアプリはまだありません。また見に来てください。"
                               : "There is nothing to show here yet. Please come back later.";
  const char* open = japanese ? "見てみる" : "Take a look";
  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"";
  page += japanese ? "ja" : "en";
  page += "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  page += "<title>";
  page += title;
  page += "</title><style>"
          "body{margin:0;font-family:sans-serif;background:#0b2a35;color:#1d2830}"
          "h1{color:#f4f8fa;font-size:1.4em;text-align:center;margin:24px 16px}"
          "main{max-width:560px;margin:0 auto;padding:0 16px 32px}"
          ".card{background:#f7f9fb;border-radius:18px;padding:16px;margin:0 0 16px;display:flex;gap:14px;align-items:flex-start}"
          ".card img{width:96px;height:96px;object-fit:cover;border-radius:14px;flex:none}"
          ".card h2{font-size:1.1em;margin:0 0 6px}.card p{margin:0 0 12px;line-height:1.45}"
          ".card a{display:inline-block;background:#2f7fb8;color:#fff;text-decoration:none;padding:8px 18px;border-radius:20px}"
          ".empty{color:#d9e6ec;text-align:center}"
          "</style></head><body><h1>";
  page += title;
  page += "</h1><main>";
  if (ads.empty()) {
    page += "<p class=\"empty\">";
    page += empty;
    page += "</p>";
  }
  for (const HouseAd& a : ads) {
    page += "<section class=\"card\">";
    // Escaping does not stop an address with a script scheme, so the scheme needs this check of
    // its own. An ad that fails it still shows its title and text.
    if (IsWebAddress(a.imageUrl)) page += "<img alt=\"\" src=\"" + EscapeHtml(a.imageUrl) + "\">";
    page += "<div><h2>" + EscapeHtml(a.title) + "</h2><p>" + Paragraph(a.text) + "</p>";
    if (IsWebAddress(a.linkUrl)) {
      page += "<a rel=\"noopener\" href=\"" + EscapeHtml(a.linkUrl) + "\">";
      page += open;
      page += "</a>";
    }
    page += "</div></section>";
  }
  page += "</main></body></html>\n";
  return page;
}

}  // namespace pelluvia::server
