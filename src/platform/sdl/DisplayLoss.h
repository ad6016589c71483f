// When the connection to the X display breaks (the desktop session ended, the display server
// died), Xlib ends the process from inside whatever call found it. The game is given a last word
// first: the menu's quit, so the reminders are scheduled and the store saved.
#pragma once
#include <functional>

namespace pelluvia {

// `leave` runs once, on the thread that found the break, before the process ends; empty: none.
// Only for SDL's X11 video driver (Wayland ends clients by other means).
void OnDisplayLost(std::function<void()> leave);

}  // namespace pelluvia
