// A key pressed and let go, put on SDL's event queue so that it takes the same road as the
// player's keyboard (the driver's "key" line, the browser page's text box).
#pragma once
#include <SDL.h>

namespace pelluvia {

inline void PushKeyPress(SDL_Keycode key, Uint32 windowId) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = windowId;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

}  // namespace pelluvia
