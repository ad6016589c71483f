#include "platform/sdl/DesktopSystem.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/desktop/SpawnDetached.h"

namespace pelluvia {

namespace {
// One argument, never through a shell: the address or path cannot become a command.
void Open(const std::string& target) {
  if (!SpawnDetached({"xdg-open", target})) spdlog::warn("no desktop opener (xdg-open) to open {:.200}", target);
}
}  // namespace

void DesktopSystem::OpenWebAddress(const std::string& url) {
  HeadlessSystem::OpenWebAddress(url);
  Open(url);
}

void DesktopSystem::OpenFile(const std::string& path) {
  HeadlessSystem::OpenFile(path);
  Open(path);
}

void DesktopSystem::SetClipboardText(const std::string& text) {
  HeadlessSystem::SetClipboardText(text);
  if (SDL_SetClipboardText(text.c_str()) != 0) spdlog::warn("clipboard: {}", SDL_GetError());
}

}  // namespace pelluvia
