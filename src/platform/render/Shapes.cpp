/*
 * Turns float colours into SDL's byte colours, queues plain rectangles in a draw list, and makes
 * textures whose rows a callback writes.
 */
#include "platform/render/Shapes.h"

#include <algorithm>

namespace pelluvia {

namespace {
// Clamped before the cast so the byte cannot wrap; the added 0.5 rounds to nearest: 0.5 gives
// 127.5 + 0.5 = 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

SDL_Color ToSdl(Color c, float alphaScale) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alphaScale)}; }

void FillRect(DrawList& list, const PixelRect& rect, SDL_Color color) { list.Fill({rect.x, rect.y, rect.w, rect.h}, color); }

SDL_Texture* MakePicture(SDL_Renderer* r, int w, int h, SDL_BlendMode blend,
                         const std::function<void(int y, Uint32* row)>& fillRow) {
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  void* pixels = nullptr;
  int pitch = 0;
  if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  // Rows are stepped by the pitch in bytes, which may exceed w * 4. fillRow must write all w
  // pixels: locked memory need not hold anything meaningful.
  for (int y = 0; y < h; ++y)
    fillRow(y, reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch));
  SDL_UnlockTexture(t);
  SDL_SetTextureBlendMode(t, blend);
  return t;
}

}  // namespace pelluvia
