// Filled and outlined rounded rectangles and circles drawn as triangles with SDL_RenderGeometry,
// which every SDL renderer (the software one included) supports.
#pragma once
#include <SDL.h>

#include "platform/Math.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {

SDL_Color ToSdl(Color c, float alphaScale = 1);
void FillRoundedRect(SDL_Renderer* r, const PixelRect& rect, float radius, SDL_Color color);
void StrokeRoundedRect(SDL_Renderer* r, const PixelRect& rect, float radius, float thickness, SDL_Color color);
void FillRect(SDL_Renderer* r, const PixelRect& rect, SDL_Color color);

}  // namespace pelluvia
