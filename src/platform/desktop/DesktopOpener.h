// Hands what the game opens to the desktop, off the game's thread: an http(s) address to the XDG
// desktop portal, else to xdg-open; a file the game wrote to xdg-open. Programs are started
// without a shell, so the address or path stays one argument and cannot become a command.
#pragma once
#include <functional>
#include <string>

namespace pelluvia {

// `unopened` runs (on a worker thread) when nothing could open it. A player who closes the
// portal's chooser has answered: that is not a failure.
void OpenWebAddressWithDesktop(std::string url, std::function<void()> unopened);
void OpenFileWithDesktop(std::string path, std::function<void()> unopened);

}  // namespace pelluvia
