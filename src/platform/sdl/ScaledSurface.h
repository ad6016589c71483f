// The software renderer on a surface of the game's own rather than the window's: the browser's
// canvas drawn at the screen's pixels, where the window's surface has one pixel per CSS pixel and
// the browser would enlarge it, blurred. In the desktop window's pixel format, so the direct
// paths (lights, row copies, blends) draw on it as on the desktop; what shows it converts only
// what changed.
#pragma once
#include <SDL.h>

namespace pelluvia {

class ScaledSurface {
 public:
  static constexpr Uint32 kFormat = SDL_PIXELFORMAT_RGB888;

  ScaledSurface() = default;
  ~ScaledSurface();
  ScaledSurface(const ScaledSurface&) = delete;
  ScaledSurface& operator=(const ScaledSurface&) = delete;

  bool Fits(int width, int height) const { return surface_ && surface_->w == width && surface_->h == height; }
  // A new surface and renderer of that size: the old renderer, and every texture made with it,
  // is gone. Throws std::runtime_error with SDL's reason when they cannot be made.
  void Make(int width, int height);
  SDL_Surface* surface() const { return surface_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  void Free();

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace pelluvia
