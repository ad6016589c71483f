/*
 * Picks the game's language from the locale variables, and hands web addresses to the back end
 * while logging and dropping the rest.
 */
#include "platform/System.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>

namespace pelluvia {

SystemLanguage LanguageFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable that is not empty decides alone: LC_ALL=C beside LANG=ja_JP.UTF-8 gives
    // English.
    if (v && *v) return std::string(v).rfind("ja", 0) == 0 ? SystemLanguage::Japanese : SystemLanguage::English;
  }
  return SystemLanguage::English;
}

void ISystem::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    spdlog::warn("refused to open an address that is not http or https: {:.200}", url);
    return;
  }
  OpenWebAddress(url);
}

}  // namespace pelluvia
