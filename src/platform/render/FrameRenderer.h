// Draws one frame of a world with an SDL renderer: the bars and camera clears, the sprites
// sorted by layer and order, the lights and glowing specks added over them, the interface tree,
// then the overlays over everything. Shared by the window and by headless captures (the software
// renderer on a surface).
#pragma once
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/RawImage.h"
#include "platform/World.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/LightPainter.h"
#include "platform/render/PictureCache.h"
#include "platform/render/ScreenLayout.h"
#include "platform/render/ShapeCache.h"
#include "platform/render/TextCache.h"

namespace pelluvia {

class FrameRenderer {
 public:
  // A full-screen colour drawn over everything while its alpha is above 0 (the screen fader).
  using OverlaySource = std::function<std::optional<Color>(const World&)>;

  FrameRenderer(SDL_Renderer* renderer, PictureLoader& pictures, FontLibrary& fonts);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Output size and the main camera's viewport as they are now.
  ScreenLayout Layout(const World& world) const;
  // Clears and draws the world, the interface and the overlays; does not present.
  void Draw(const World& world);

  std::vector<OverlaySource> overlays;
  SDL_Renderer* sdl() const { return renderer_; }
  TextCache& texts() { return texts_; }
  ShapeCache& shapes() { return shapes_; }
  PictureCache& pictures() { return pictures_; }
  LightPainter& lights() { return lights_; }

  // Text in canvas units inside `box` (pixels), aligned 0 left, 1 centre, 2 right, vertically centred.
  void DrawText(const void* key, unsigned long long revision, const std::string& text, float fontSize, bool bold,
                Color color, float alpha, bool shadow, const PixelRect& box, int align, bool wrap,
                TextFit fit = TextFit::Wrap);

 private:
  void DrawSprites(const World& world, const ScreenLayout& layout);
  void DrawInterface(const World& world, const ScreenLayout& layout);
  void DrawElement(GameObject& o, float alpha, const ScreenLayout& layout);
  void DrawToasts(const World& world, const ScreenLayout& layout);
  // Pictures made at run time (downloaded notices): uploaded once per revision, dropped when
  // their element was not drawn in a frame.
  SDL_Texture* RuntimeTexture(const RawImage& image);
  void DropUnusedRuntimeTextures();
  struct RuntimeTexture_ {
    const Picture* picture = nullptr;
    unsigned long long revision = 0;
    SDL_Texture* texture = nullptr;
    bool used = false;
  };
  std::map<const RawImage*, RuntimeTexture_> runtime_;

  SDL_Renderer* renderer_;
  PictureCache pictures_;
  TextCache texts_;
  ShapeCache shapes_;
  LightPainter lights_;
  float canvasScale_ = 1;
};

}  // namespace pelluvia
