// The window's system service: addresses and files open with the desktop (the portal, else
// xdg-open), the clipboard is the desktop's, and an address nothing could open is told in a toast. It
// reports what it did as the same events the headless service records.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Toasts.h"
#include "platform/headless/HeadlessServices.h"

namespace pelluvia {

class DesktopSystem : public HeadlessSystem {
 public:
  DesktopSystem(IEventSink* events, SystemLanguage language, bool dev, Toasts* toasts);
  void OpenFile(const std::string& path) override;
  void SetClipboardText(const std::string& text) override;
  // On the game's thread, once a frame: tells the player about what could not be opened.
  void Poll() override;

 protected:
  void OpenWebAddress(const std::string& url) override;

 private:
  // Filled by the openers' threads; shared, as they may outlive this service.
  struct Unopened {
    std::mutex mu;
    std::vector<std::string> addresses;
  };
  std::shared_ptr<Unopened> unopened_ = std::make_shared<Unopened>();
  Toasts* toasts_;
};

}  // namespace pelluvia
