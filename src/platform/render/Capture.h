// Pictures of the frame: the renderer's pixels saved as PNG, and the off-screen canvas that lets
// the headless game draw (SDL's software renderer on a surface, no display needed), made only
// when a picture is asked for.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/FrameRenderer.h"

namespace pelluvia {

// Reads back what the renderer has drawn and writes it as PNG; an error text, or empty.
std::string SaveRendererPng(SDL_Renderer* renderer, const std::string& path);

class OffscreenCanvas {
 public:
  // Throws std::runtime_error when the surface, renderer or font cannot be had.
  OffscreenCanvas(int width, int height, const std::filesystem::path& assetRoot,
                  std::vector<FrameRenderer::OverlaySource> overlays);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

  std::string Shot(const World& world, const std::string& path);
  FrameRenderer& renderer() { return *frame_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<PictureLoader> pictures_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<FrameRenderer> frame_;
};

}  // namespace pelluvia
