// Rounded rectangles, filled or outlined, drawn from pictures with their colour in them: the
// software renderer blends such a picture once per pixel on its fast path, where the triangles
// of the same shape cost it several times the shape's area, and a tint or alpha modulation sends
// it down a slow one. The pictures' edges are smoothed. A shape's coverage is worked out once
// per size; a new colour (a fading menu) only recolours it. What is not drawn between two sweeps
// is dropped.
#pragma once
#include <SDL.h>

#include <map>
#include <tuple>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

class ShapeCache {
 public:
  // Pictures are made on `renderer`; shapes are drawn into `list`.
  ShapeCache(SDL_Renderer* renderer, DrawList& list) : renderer_(renderer), list_(list) {}
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  // `rect` in pixels, snapped to whole ones; the radius is capped at half the shorter side.
  void Fill(const PixelRect& rect, float radius, SDL_Color color);
  // An outline `thickness` pixels wide, inside `rect`.
  void Stroke(const PixelRect& rect, float radius, float thickness, SDL_Color color);
  // Drops the shapes not drawn since the previous call.
  void Sweep();
  size_t size() const { return pictures_.size(); }

 private:
  // Width, height, radius and thickness in quarter pixels.
  using Shape = std::tuple<int, int, int, int>;
  using Key = std::tuple<Shape, Uint32>;  // with the colour, RGBA
  struct Mask {
    std::vector<Uint8> coverage;
    bool used = true;
  };
  struct Picture {
    SDL_Texture* texture = nullptr;
    bool used = true;
  };
  void Draw(const PixelRect& rect, float radius, float thickness, SDL_Color color);
  const Mask& MaskOf(const Shape& shape);
  SDL_Texture* Make(const Shape& shape, SDL_Color color);

  SDL_Renderer* renderer_;
  DrawList& list_;
  std::map<Shape, Mask> masks_;
  std::map<Key, Picture> pictures_;
};

}  // namespace pelluvia
