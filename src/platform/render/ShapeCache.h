// Rounded rectangles, filled or outlined, drawn from white pictures made once per size and
// tinted: the software renderer blends each pixel of a picture once, where the triangles of the
// same shape cost it several times the shape's area each frame. The pictures' edges are
// smoothed. Shapes not drawn between two sweeps are dropped.
#pragma once
#include <SDL.h>

#include <map>
#include <tuple>

#include "platform/render/ScreenLayout.h"

namespace pelluvia {

class ShapeCache {
 public:
  explicit ShapeCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // `rect` in pixels, snapped to whole ones; the radius is capped at half the shorter side.
  void Fill(const PixelRect& rect, float radius, SDL_Color color);
  // An outline `thickness` pixels wide, inside `rect`.
  void Stroke(const PixelRect& rect, float radius, float thickness, SDL_Color color);
  // Drops the shapes not drawn since the previous call.
  void Sweep();
  size_t size() const { return shapes_.size(); }

 private:
  void Draw(const PixelRect& rect, float radius, float thickness, SDL_Color color);
  SDL_Texture* Make(int w, int h, float radius, float thickness);

  using Key = std::tuple<int, int, int, int>;  // width, height, radius and thickness in quarter pixels
  struct Entry {
    SDL_Texture* texture = nullptr;
    bool used = true;
  };
  SDL_Renderer* renderer_;
  std::map<Key, Entry> shapes_;
};

}  // namespace pelluvia
