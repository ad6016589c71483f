// System facts and actions: language, development build, open an address or a file, the clipboard, quit.
#pragma once
#include <string>

#include "rules/WebAddress.h"

namespace pelluvia {

enum class SystemLanguage { Japanese, English };

class ISystem {
 public:
  virtual ~ISystem() = default;
  virtual SystemLanguage language() const = 0;
  virtual bool isDevelopmentBuild() const = 0;
  // Every address the game opens comes through here: only http and https reach the back end;
  // anything else (javascript:, file:, data:, a bare path) is logged and dropped.
  void OpenURL(const std::string& url);
  // Shows a file the game itself wrote (a saved picture) with the desktop's viewer.
  virtual void OpenFile(const std::string& path) = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual void Quit() = 0;

 protected:
  // Called with checked http(s) addresses only.
  virtual void OpenWebAddress(const std::string& url) = 0;
};

// Japanese when the locale's language is "ja" (LC_ALL, LC_MESSAGES, LANG, in that order).
SystemLanguage LanguageFromEnvironment();

}  // namespace pelluvia
