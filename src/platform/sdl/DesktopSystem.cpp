#include "platform/sdl/DesktopSystem.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/desktop/DesktopOpener.h"

namespace pelluvia {

namespace {
// Long enough to read an address, or to see that it is on the clipboard.
constexpr double kUnopenedToastSeconds = 8;
}  // namespace

DesktopSystem::DesktopSystem(IEventSink* events, SystemLanguage language, bool dev, Toasts* toasts)
    : HeadlessSystem(events, language, dev), toasts_(toasts) {}

void DesktopSystem::OpenWebAddress(const std::string& url) {
  HeadlessSystem::OpenWebAddress(url);
  OpenWebAddressWithDesktop(url, [state = unopened_, url] {
    std::lock_guard lock(state->mu);
    state->addresses.push_back(url);
  });
}

void DesktopSystem::OpenFile(const std::string& path) {
  HeadlessSystem::OpenFile(path);
  // No viewer is not worth a message of its own: the share already told the player where the
  // picture is.
  OpenFileWithDesktop(path, [path] { spdlog::info("no viewer opened {}", path); });
}

void DesktopSystem::SetClipboardText(const std::string& text) {
  HeadlessSystem::SetClipboardText(text);
  if (SDL_SetClipboardText(text.c_str()) != 0) spdlog::warn("clipboard: {}", SDL_GetError());
}

void DesktopSystem::Poll() {
  std::vector<std::string> addresses;
  {
    std::lock_guard lock(unopened_->mu);
    addresses.swap(unopened_->addresses);
  }
  const bool ja = language() == SystemLanguage::Japanese;
  for (const std::string& url : addresses) {
    // The player can still paste it into a browser of their own.
    SetClipboardText(url);
    if (toasts_)
      toasts_->Post((ja ? "ページを開けるブラウザが見つかりませんでした。アドレスをコピーしました：\n"
                        : "No browser could open the page. Its address is on the clipboard:\n") +
                        url,
                    kUnopenedToastSeconds);
  }
}

}  // namespace pelluvia
