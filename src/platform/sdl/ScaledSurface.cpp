/*
 * Keeps a surface and the software renderer drawing on it as a pair, made and freed together.
 */
#include "platform/sdl/ScaledSurface.h"

#include <stdexcept>
#include <string>

namespace pelluvia {

ScaledSurface::~ScaledSurface() { Free(); }

// The renderer goes first, as it draws on the surface; the nulls let this run again.
void ScaledSurface::Free() {
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

void ScaledSurface::Make(int width, int height) {
  Free();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
  if (!surface_) throw std::runtime_error(std::string("cannot make the drawing surface: ") + SDL_GetError());
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    // Copied before Free, whose SDL calls could replace the message.
    const std::string why = SDL_GetError();
    Free();
    throw std::runtime_error("cannot create a renderer: " + why);
  }
}

}  // namespace pelluvia
