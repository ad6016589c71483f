// The shapes of the tank's lights as brightness from 0 to 1, and the clipping of a scaled copy:
// pure arithmetic, shared by the pictures the light painter makes and by its tests.
#pragma once
#include <SDL.h>

namespace pelluvia::light_shapes {

// How far a beam's or a pool's soft edge reaches, in half-widths or radii: nothing beyond it.
inline constexpr float kBeamReach = 1.7f;
inline constexpr float kPoolReach = 1.15f;

// A beam at `across` half-widths from its axis and `along` of its range from its apex: a soft
// core with faint rays, brightest near the apex (the light spreads as it widens), fading out
// over the far half of its range.
float Beam(float across, float along);
// A pool of light `r` radii from its centre: brightest in the middle, a wide soft rim.
float Pool(float r);
// A point glow `r` of its radius from its centre: a bright core and a long soft tail.
float Glow(float r);

// A copy of `src` (picture pixels) onto `dst` (output pixels, a linear map between the two)
// cut to `clip`, in whole pixels with the scale kept: false when nothing of it is left. SDL's
// software renderer scales a copy that reaches past its surface through a temporary one.
bool ClipCopy(const SDL_FRect& src, const SDL_FRect& dst, const SDL_Rect& clip, SDL_Rect& srcOut, SDL_Rect& dstOut);

}  // namespace pelluvia::light_shapes
