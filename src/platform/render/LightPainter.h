// Draws the tank's lights and glowing specks by addition over the world's pictures. A light is its
// shape's brightness map added in its colour: a pool or a point glow is made once per size, a
// beam once per length and reach, and a beam whose cone swings stretches its map across instead
// of making another. Nothing is worked out per pixel in a frame but the additions themselves:
// straight into a software renderer's target (SDL's own modulated additive blit costs ten times
// as much), else as copies of a white texture made from the map. Maps are made at half the
// output's resolution when it is fine enough for their soft shapes not to show it, and are let
// go when no light has used them for a while.
#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <tuple>

#include "platform/World.h"
#include "platform/render/DrawList.h"
#include "platform/render/LightMap.h"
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

  // The world's active lights and particle systems, inside the main camera's viewport. `direct`:
  // the list is drawn on a surface that takes light maps (DrawList::AddLight), else on textures.
  void Draw(const World& world, const ScreenLayout& layout, bool direct = false);
  size_t size() const { return cache_.size(); }  // maps held now
  int made() const { return madeCount_; }        // maps made so far

  // The brightness map of a shape (see Key), as the painter makes it.
  enum class Kind { Beam, Pool, Glow };

  // Kind, map width and height, and what else fixes the shape (a beam's start, length and cone).
  using Key = std::tuple<Kind, int, int, int, int, int>;
  static LightMap MakeMap(const Key& key);

  static constexpr int kKeepDraws = 120;  // a map unused for this many frames is let go

 private:
  struct Made {
    std::shared_ptr<const LightMap> map;
    uint64_t serial = 0;             // names the map in the draw list
    SDL_Texture* texture = nullptr;  // made from the map when drawn through SDL
    long long lastUsed = 0;
  };

  void DrawLight(const Light& light, const ScreenLayout& layout, const SDL_Rect& clip, float q);
  void DrawBeam(const Light& light, const ScreenLayout& layout, const SDL_Rect& clip, float q);
  void DrawRound(const Light& light, Kind kind, Vec2 centre, float radius, const SDL_Rect& clip, float q);
  void DrawSpecks(const ParticleSystem& system, const ScreenLayout& layout, const SDL_Rect& clip);
  Made* MapOf(const Key& key);
  void Add(Made& made, const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip, SDL_Color tint);
  void Copy(SDL_Texture* t, const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip, SDL_Color tint);
  void Sweep();

  SDL_Renderer* renderer_;
  PictureCache& pictures_;
  DrawList& list_;
  bool direct_ = false;  // this frame's lights go straight into the renderer's surface
  std::map<Key, Made> cache_;
  long long draws_ = 0;
  int madeCount_ = 0;
};

}  // namespace pelluvia
