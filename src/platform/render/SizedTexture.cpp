/*
 * Scales a picture through Resample, either into a surface in memory or straight into a streaming
 * texture's locked pixels, with no copy in between. A whole texture is simply the part that covers
 * the full size. A failure on the way frees what was made so far and gives null.
 */
#include "platform/render/SizedTexture.h"

#include "platform/render/Resample.h"

namespace pelluvia {

Uint32 OpaqueTextureFormat(Uint32 outputFormat) {
  const Uint32 argb = SDL_PIXELFORMAT_ARGB8888;
  // Any output format but these two falls back to ARGB8888, because MakeSizedPart writes its
  // pixels in that layout whatever the texture is.
  return outputFormat == SDL_PIXELFORMAT_RGB888 || outputFormat == argb ? outputFormat : argb;
}

SDL_Surface* MakeSizedSurface(const SDL_Surface& source, int width, int height, SDL_Color tint, bool premultiplied) {
  if (width <= 0 || height <= 0 || source.format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s && !Resample(source, width, height, {0, 0, width, height}, tint, premultiplied, *s)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

SDL_Texture* MakeSizedPart(SDL_Renderer* renderer, const SDL_Surface& source, int width, int height,
                           const SDL_Rect& part, SDL_Color tint, bool opaque, Uint32 outputFormat) {
  if (part.w <= 0 || part.h <= 0 || source.format->format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
  const Uint32 format = opaque ? OpaqueTextureFormat(outputFormat) : Uint32{SDL_PIXELFORMAT_ARGB8888};
  SDL_Texture* t = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, part.w, part.h);
  void* pixels = nullptr;
  int pitch = 0;
  if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
    if (t) SDL_DestroyTexture(t);
    return nullptr;
  }
  // Both formats lay a pixel out alike, so the texture's memory is written as ARGB8888.
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, part.w, part.h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  // Width and height are those of the whole scaled picture and part is a rectangle within it, so
  // tiles of one picture share one scale.
  const bool ok = target && Resample(source, width, height, part, tint, false, *target);
  // The surface only borrows the texture's memory, so freeing it leaves the pixels in place. It
  // goes before the unlock, after which the pointer is no longer valid.
  SDL_FreeSurface(target);
  SDL_UnlockTexture(t);
  if (!ok) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

SDL_Texture* MakeSizedTexture(SDL_Renderer* renderer, const SDL_Surface& source, int width, int height, SDL_Color tint,
                              bool opaque, Uint32 outputFormat) {
  return MakeSizedPart(renderer, source, width, height, {0, 0, width, height}, tint, opaque, outputFormat);
}

}  // namespace pelluvia
