// System facts and actions: language, development build, open an address, quit.
#pragma once
#include <string>

namespace pelluvia {

enum class SystemLanguage { Japanese, English };

class ISystem {
 public:
  virtual ~ISystem() = default;
  virtual SystemLanguage language() const = 0;
  virtual bool isDevelopmentBuild() const = 0;
  // Opens an http or https address with the desktop; anything else is refused and logged.
  virtual void OpenURL(const std::string& url) = 0;
  virtual void Quit() = 0;
};

// Japanese when the locale's language is "ja" (LC_ALL, LC_MESSAGES, LANG, in that order).
SystemLanguage LanguageFromEnvironment();
bool IsWebAddress(const std::string& url);

}  // namespace pelluvia
