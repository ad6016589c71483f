// Draws the tank's lights and glowing specks by addition over the world's pictures. A light is a
// copy of a white picture of its shape tinted by its colour: a pool or a point glow is made once
// per size, a beam once per length and reach, and a beam whose cone swings stretches its picture
// across instead of making another. Nothing is worked out per pixel in a frame but the copies.
// Pictures are made at half the output's resolution when it is fine enough for their soft
// shapes not to show it, and are let go when no light has used them for a while.
#pragma once
#include <SDL.h>

#include <map>
#include <tuple>

#include "platform/World.h"
#include "platform/render/DrawList.h"
#include "platform/render/PictureCache.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

class Light;
class ParticleSystem;

class LightPainter {
 public:
  // Pictures are made on `renderer`; the lights are drawn into `list`.
  LightPainter(SDL_Renderer* renderer, PictureCache& pictures, DrawList& list)
      : renderer_(renderer), pictures_(pictures), list_(list) {}
  ~LightPainter();
  LightPainter(const LightPainter&) = delete;
  LightPainter& operator=(const LightPainter&) = delete;

  // The world's active lights and particle systems, inside the main camera's viewport.
  void Draw(const World& world, const ScreenLayout& layout);
  size_t size() const { return cache_.size(); }  // pictures held now
  int made() const { return madeCount_; }                   // pictures made so far

  static constexpr int kKeepDraws = 120;  // a picture unused for this many frames is let go

 private:
  enum class Kind { Beam, Pool, Glow };
  // Kind, picture width and height, and what else fixes the shape (a beam's start, length and cone).
  using Key = std::tuple<Kind, int, int, int, int, int>;
  struct Made {
    SDL_Texture* texture = nullptr;
    long long lastUsed = 0;
  };

  void DrawLight(const Light& light, const ScreenLayout& layout, const SDL_Rect& clip, float q);
  void DrawBeam(const Light& light, const ScreenLayout& layout, const SDL_Rect& clip, float q);
  void DrawRound(const Light& light, Kind kind, Vec2 centre, float radius, const SDL_Rect& clip, float q);
  void DrawSpecks(const ParticleSystem& system, const ScreenLayout& layout, const SDL_Rect& clip);
  SDL_Texture* PictureOf(const Key& key);
  SDL_Texture* Make(const Key& key);
  void Copy(SDL_Texture* t, const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip, SDL_Color tint);
  void Sweep();

  SDL_Renderer* renderer_;
  PictureCache& pictures_;
  DrawList& list_;
  std::map<Key, Made> cache_;
  long long draws_ = 0;
  int madeCount_ = 0;
};

}  // namespace pelluvia
