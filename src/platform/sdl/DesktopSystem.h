// The window's system service: addresses and files open with the desktop's opener, the clipboard
// is the desktop's. It reports what it did as the same events the headless service records.
#pragma once
#include "platform/headless/HeadlessServices.h"

namespace pelluvia {

class DesktopSystem : public HeadlessSystem {
 public:
  using HeadlessSystem::HeadlessSystem;
  void OpenFile(const std::string& path) override;
  void SetClipboardText(const std::string& text) override;

 protected:
  void OpenWebAddress(const std::string& url) override;
};

}  // namespace pelluvia
