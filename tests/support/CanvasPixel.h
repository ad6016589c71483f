// One pixel of what an off-screen canvas has drawn, for the renderer's pixel tests.
#pragma once
#include <SDL.h>

#include "platform/render/Capture.h"

namespace pelluvia::testing {

inline SDL_Color PixelAt(OffscreenCanvas& canvas, int x, int y) {
  Uint32 px = 0;
  SDL_Rect r{x, y, 1, 1};
  SDL_RenderReadPixels(canvas.renderer().sdl(), &r, SDL_PIXELFORMAT_RGBA8888, &px, 4);
  return {static_cast<Uint8>(px >> 24), static_cast<Uint8>(px >> 16), static_cast<Uint8>(px >> 8), 255};
}

}  // namespace pelluvia::testing
