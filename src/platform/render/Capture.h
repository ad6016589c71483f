// Pictures of the frame: the renderer's pixels saved as PNG, and the off-screen canvas that lets
// the headless game draw (SDL's software renderer on a surface, no display needed), made only
// when a picture is asked for. The canvas keeps its pixels, so like the window it draws only what
// changed since its last picture; its pixel format is the usual window's.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/DialogCards.h"
#include "platform/render/FrameRenderer.h"

namespace pelluvia {

// Reads back what the renderer has drawn and writes it as PNG; an error text, or empty.
std::string SaveRendererPng(SDL_Renderer* renderer, const std::string& path);

class OffscreenCanvas {
 public:
  // Throws std::runtime_error when the surface, renderer or font cannot be had.
  OffscreenCanvas(int width, int height, const std::filesystem::path& assetRoot,
                  std::vector<FrameRenderer::OverlaySource> overlays, Uint32 format = kFormat);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  // Draws the world and the open dialogs over it as the window does (only what changed since the
  // last frame drawn here); says where the canvas changed.
  FrameDamage Draw(const World& world, const std::deque<OpenDialog>& dialogs = {});
  std::string Shot(const World& world, const std::string& path, const std::deque<OpenDialog>& dialogs = {});
  FrameRenderer& renderer() { return *frame_; }
  // The pixels drawn so far, in the canvas's format.
  const SDL_Surface& Pixels() {
    SDL_RenderFlush(sdl_);
    return *surface_;
  }

  static constexpr Uint32 kFormat = SDL_PIXELFORMAT_RGB888;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<PictureLoader> pictures_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<FrameRenderer> frame_;
  DialogCards cards_;
};

}  // namespace pelluvia
