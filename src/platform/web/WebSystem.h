// The browser page's system service: addresses open in a new tab (http and https only, checked
// by ISystem::OpenURL), the clipboard is the page's, and a file the game wrote (a picture) is
// saved as a download. Quitting ends the game and the page says so. It reports what it did as
// the same events the headless service records. (Sharing is WebShare's.)
#pragma once
#include <string>

#include "platform/headless/HeadlessServices.h"

namespace pelluvia {

class WebSystem : public HeadlessSystem {
 public:
  using HeadlessSystem::HeadlessSystem;
  void OpenFile(const std::string& path) override;
  void SetClipboardText(const std::string& text) override;
  void Quit() override;

 protected:
  void OpenWebAddress(const std::string& url) override;
};

}  // namespace pelluvia
