// Draws one frame of a world with an SDL renderer: the bars and camera clears, the sprites
// sorted by layer and order, the lights and glowing specks added over them, the interface tree,
// then the overlays over everything. Shared by the window and by headless captures (the software
// renderer on a surface).
//
// A frame is recorded into a draw list first (BeginFrame, then whatever the caller adds, such as
// dialogs), then drawn (EndFrame): on an output that keeps its pixels from one frame to the next,
// only where it differs from the frame before (FrameDamage), which EndFrame returns for presenting.
// Everything drawn must go through list() (or the caches' and DrawText's helpers, which use it).
#pragma once
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/RawImage.h"
#include "platform/World.h"
#include "platform/render/DrawList.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/LightPainter.h"
#include "platform/render/PictureCache.h"
#include "platform/render/ScreenLayout.h"
#include "platform/render/ShapeCache.h"
#include "platform/render/TextCache.h"
#include "platform/render/TurnedPictures.h"

namespace pelluvia {

class FrameRenderer {
 public:
  // A full-screen colour drawn over everything while its alpha is above 0 (the screen fader).
  using OverlaySource = std::function<std::optional<Color>(const World&)>;

  // `outputFormat`: the pixel format of what the renderer draws on (the window surface's).
  FrameRenderer(SDL_Renderer* renderer, PictureLoader& pictures, FontLibrary& fonts,
                Uint32 outputFormat = SDL_PIXELFORMAT_ARGB8888);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Output size and the main camera's viewport as they are now.
  ScreenLayout Layout(const World& world) const;
  // What a frame is for: the screen, or a picture of the tank a player keeps or shares, which
  // leaves out messages (toasts) and what is not the game's own (ads).
  enum class FrameUse { Screen, Picture };
  // Starts a frame with the world, the interface and the overlays.
  void BeginFrame(const World& world, FrameUse use = FrameUse::Screen);
  // Draws the frame begun (all of it, or what changed) and says where the output changed.
  FrameDamage EndFrame();
  // Both at once; does not present.
  FrameDamage Draw(const World& world, FrameUse use = FrameUse::Screen) {
    BeginFrame(world, use);
    return EndFrame();
  }
  // Draw only what changed (the default) or every frame whole.
  void SetPartial(bool partial) { partial_ = partial; }
  bool partial() const { return partial_; }
  // The output's pixels are lost (a new window surface): the next frame is drawn whole.
  void Invalidate() { drawn_ = false; }

  std::vector<OverlaySource> overlays;
  SDL_Renderer* sdl() const { return renderer_; }
  DrawList& list() { return list_; }
  LightPainter& lights() { return lights_; }
  // The surface a software renderer draws into, when it has no window to ask for it: lights are
  // added to it directly.
  void UseTarget(SDL_Surface* target) { target_ = target; }
  TextCache& texts() { return texts_; }
  ShapeCache& shapes() { return shapes_; }
  PictureCache& pictures() { return pictures_; }

  // Text in canvas units inside `box` (pixels), aligned 0 left, 1 centre, 2 right, vertically centred.
  void DrawText(const void* key, unsigned long long revision, const std::string& text, float fontSize, bool bold,
                Color color, float alpha, bool shadow, const PixelRect& box, int align, bool wrap,
                TextFit fit = TextFit::Wrap);

 private:
  void DrawSprites(const World& world, const ScreenLayout& layout);
  // An opaque picture drawn far bigger than it is, in tiles (PictureCache::Tiled).
  void DrawTiles(const std::string& picture, const SDL_FRect& dst, SDL_Color tint);
  void DrawInterface(const World& world, const ScreenLayout& layout, FrameUse use);
  void DrawElement(GameObject& o, float alpha, const ScreenLayout& layout);
  void DrawToasts(const World& world, const ScreenLayout& layout);
  // A text got from texts() under `key`, in its tint (TextCache::Tinted).
  void CopyText(const void* key, const TextTexture& t, const SDL_FRect& dst, SDL_Color tint);
  // Pictures made at run time (downloaded notices): made at the size drawn once per revision,
  // dropped when their element was not drawn in a frame.
  SDL_Texture* RuntimeTexture(const RawImage& image, int width, int height);
  void DropUnusedRuntimeTextures();
  struct RuntimeTexture_ {
    const Picture* picture = nullptr;
    unsigned long long revision = 0;
    int width = 0, height = 0;
    SDL_Texture* texture = nullptr;
    bool used = false;
  };
  std::map<const RawImage*, RuntimeTexture_> runtime_;

  SDL_Renderer* renderer_;
  Uint32 outputFormat_;
  DrawList list_, previous_;
  bool partial_ = true;
  bool drawn_ = false;  // previous_ is on the output
  PictureCache pictures_;
  TextCache texts_;
  ShapeCache shapes_;
  TurnedPictures turned_;
  LightPainter lights_;
  SDL_Surface* target_ = nullptr;  // given by UseTarget
  SDL_Surface* frameTarget_ = nullptr;  // this frame's, when the lights go straight into it
  bool software_ = false;
  float canvasScale_ = 1;
};

}  // namespace pelluvia
