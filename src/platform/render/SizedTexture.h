// A picture made into a texture at exactly the size it is drawn, smoothly scaled once (Resample),
// with its tint multiplied in: drawn as a plain copy, it costs the software renderer no scaling,
// no colour modulation and no converting each frame, and it is drawn alike under any clip
// (DrawList). An opaque picture is made in the output's own format, without alpha, so its copy is
// a memcpy.
#pragma once
#include <SDL.h>

namespace pelluvia {

// `source` is ARGB8888. `tint` multiplies red, green and blue (its alpha is ignored). Null when
// SDL cannot make the texture. The texture samples smoothly when turned.
SDL_Texture* MakeSizedTexture(SDL_Renderer* renderer, const SDL_Surface& source, int width, int height, SDL_Color tint,
                              bool opaque, Uint32 outputFormat);

// The same pixels in memory (ARGB8888), for what is drawn from them rather than copied (turned
// pictures, which want them premultiplied).
SDL_Surface* MakeSizedSurface(const SDL_Surface& source, int width, int height, SDL_Color tint, bool premultiplied);

// Part of the picture at that size, as a texture of the part's size: a tile of a picture too big
// to keep whole at the size it is drawn. Its pixels are the ones the part has in the whole.
SDL_Texture* MakeSizedPart(SDL_Renderer* renderer, const SDL_Surface& source, int width, int height,
                           const SDL_Rect& part, SDL_Color tint, bool opaque, Uint32 outputFormat);

// The format a texture of an opaque picture takes: the output's when it lays pixels out as
// ARGB8888 does (its alpha byte unused), else ARGB8888.
Uint32 OpaqueTextureFormat(Uint32 outputFormat);

}  // namespace pelluvia
