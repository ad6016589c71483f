// Plain filled rectangles and colour conversion (rounded shapes: ShapeCache).
#pragma once
#include <SDL.h>

#include "platform/Math.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

SDL_Color ToSdl(Color c, float alphaScale = 1);
void FillRect(SDL_Renderer* r, const PixelRect& rect, SDL_Color color);

}  // namespace pelluvia
