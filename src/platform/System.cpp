#include "platform/System.h"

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
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!(starts("http://") || starts("https://"))) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace pelluvia
