#include "platform/System.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>

namespace pelluvia {

SystemLanguage LanguageFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return std::string(v).rfind("ja", 0) == 0 ? SystemLanguage::Japanese : SystemLanguage::English;
  }
  return SystemLanguage::English;
}

bool IsWebAddress(const std::string& url) {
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

void ISystem::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    spdlog::warn("refused to open an address that is not http or https: {:.200}", url);
    return;
  }
  OpenWebAddress(url);
}

}  // namespace pelluvia
