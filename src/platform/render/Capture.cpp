/*
 * Reads a renderer's pixels back into a PNG, and keeps a software renderer over a memory surface
 * on which a whole frame can be drawn. Draw records the world and then the cards between
 * BeginFrame and EndFrame, and Shot follows it with SaveRendererPng on the same renderer. The
 * surface and the renderer are raw SDL handles, so the order in which they are released is kept by
 * hand.
 */
#include "platform/render/Capture.h"

#include <SDL_image.h>

#include <stdexcept>

namespace pelluvia {

std::string SaveRendererPng(SDL_Renderer* renderer, const std::string& path) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return SDL_GetError();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  if (!s) return SDL_GetError();
  std::string error;
  // A failed read-back skips the save, so no file is written from an unfilled surface.
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, s->pixels, s->pitch) != 0) error = SDL_GetError();
  else if (IMG_SavePNG(s, path.c_str()) != 0) error = IMG_GetError();
  SDL_FreeSurface(s);
  return error;
}

OffscreenCanvas::OffscreenCanvas(int width, int height, const std::filesystem::path& assetRoot,
                                 std::vector<FrameRenderer::OverlaySource> overlays, Uint32 format) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  if (!surface_) throw std::runtime_error(std::string("off-screen surface: ") + SDL_GetError());
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    SDL_FreeSurface(surface_);
    throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  }
  // A constructor that throws does not run its own destructor, so both raw handles are released
  // here, the renderer before the surface it draws on.
  try {
    fonts_ = std::make_unique<FontLibrary>();
  } catch (...) {
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
    throw;
  }
  pictures_ = std::make_unique<PictureLoader>(assetRoot, std::filesystem::path());
  frame_ = std::make_unique<FrameRenderer>(sdl_, *pictures_, *fonts_, format);
  frame_->overlays = std::move(overlays);
  frame_->UseTarget(surface_);
}

OffscreenCanvas::~OffscreenCanvas() {
  frame_.reset();  // textures go before their renderer
  fonts_.reset();
  pictures_.reset();
  SDL_DestroyRenderer(sdl_);
  SDL_FreeSurface(surface_);
}

FrameDamage OffscreenCanvas::Draw(const World& world, const std::deque<OpenDialog>& dialogs) {
  frame_->BeginFrame(world);
  cards_.Draw(*frame_, frame_->Layout(world), dialogs);
  return frame_->EndFrame();
}

std::string OffscreenCanvas::Shot(const World& world, const std::string& path, const std::deque<OpenDialog>& dialogs) {
  Draw(world, dialogs);
  return SaveRendererPng(sdl_, path);
}

}  // namespace pelluvia
