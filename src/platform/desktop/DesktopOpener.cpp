/*
 * Tries the ways of opening something in turn and calls back only when the last one fails. Web
 * addresses go to the portal first and fall through to xdg-open; files go to xdg-open directly.
 */
#include "platform/desktop/DesktopOpener.h"

#include <thread>

#include "platform/Log.h"
#include "platform/desktop/OpenUriPortal.h"
#include "platform/desktop/SpawnDetached.h"

namespace pelluvia {

namespace {
void XdgOpen(const std::string& target, std::function<void()> unopened) {
  // Called with -1 when xdg-open could not start; its own status otherwise (3: no tool to open it).
  SpawnDetached({"xdg-open", target}, [target, unopened = std::move(unopened)](int status) {
    if (status == 0) return;
    Log::Info("open: xdg-open did not open {:.200} ({})", target, status < 0 ? "not found" : std::to_string(status));
    unopened();
  });
}
}  // namespace

void OpenWebAddressWithDesktop(std::string url, std::function<void()> unopened) {
  // The portal call may block, so it gets a thread that owns its copies of the address and
  // callback.
  std::thread([url = std::move(url), unopened = std::move(unopened)]() mutable {
    PortalAnswer answer = OpenUriWithPortal(url);
    // Declining ends it here as well, or xdg-open would open what the player just refused.
    if (answer == PortalAnswer::Opened || answer == PortalAnswer::Declined) return;
    XdgOpen(url, std::move(unopened));
  }).detach();
}

void OpenFileWithDesktop(std::string path, std::function<void()> unopened) { XdgOpen(path, std::move(unopened)); }

}  // namespace pelluvia
