// A message box for what keeps the game from starting, shown before any window: the player
// started it from a menu and would never see a line on standard error.
#pragma once
#include <string>

namespace pelluvia {

// Blocks until the player closes it; false when no box could be shown (no display).
bool ShowErrorBox(const std::string& title, const std::string& text);

}  // namespace pelluvia
