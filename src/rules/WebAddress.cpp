#include "rules/WebAddress.h"

#include <string>

namespace pelluvia {

bool IsWebAddress(std::string_view url) {
  // Schemes are case-insensitive; a desktop opener would take "HTTPS://" as readily.
  std::string lower;
  for (char c : url.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  size_t rest = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
  if (rest == 0 || rest >= url.size()) return false;
  // A host must follow: "http:///x" or "https://?q" name no place to go.
  if (url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  return true;
}

}  // namespace pelluvia
