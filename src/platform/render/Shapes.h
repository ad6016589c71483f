// Plain filled rectangles, colour conversion, and pictures made by the renderer itself (rounded
// shapes: ShapeCache; lights: LightPainter).
#pragma once
#include <SDL.h>

#include <functional>

#include "platform/Math.h"
#include "platform/render/DrawList.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

SDL_Color ToSdl(Color c, float alphaScale = 1);
void FillRect(DrawList& list, const PixelRect& rect, SDL_Color color);

// A w x h ARGB8888 picture written in place a row at a time (its first use costs its memory once,
// not twice), with `blend` set; null when SDL cannot make it.
SDL_Texture* MakePicture(SDL_Renderer* r, int w, int h, SDL_BlendMode blend,
                         const std::function<void(int y, Uint32* row)>& fillRow);

}  // namespace pelluvia
