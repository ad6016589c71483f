// The XDG desktop portal's OpenURI on the session bus: the desktop's own way to open an address,
// which also works from a sandbox and lets the player choose the browser. Blocking: call it off
// the main thread.
#pragma once
#include <chrono>
#include <string>

namespace pelluvia {

enum class PortalAnswer {
  Opened,       // a handler took it
  Declined,     // the player closed the portal's chooser
  Failed,       // the portal could not open it
  Unavailable,  // no session bus, or no portal on it
};

// Asks the portal to open `uri` (http or https; the portal refuses file: addresses) and waits for
// its answer up to `wait`: a chooser left open that long counts as opened.
PortalAnswer OpenUriWithPortal(const std::string& uri, std::chrono::milliseconds wait = std::chrono::seconds(60));

}  // namespace pelluvia
