// The creature: a translucent jellyfish drawn facing up (it swims towards the top of the picture).
// Its picture cycle breathes: the bell relaxes wide, then squeezes; the squeeze peaks on the push
// frame and the oral arms and tentacles follow a frame later, the lag growing towards their tips.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

namespace art {

constexpr int kJellyFrames = 24;
constexpr int kJellyPushFrame = 12;
// Local units of one picture: x from -128 to 128 with 0 in the middle, y from 0 (top) to 256.
constexpr int kJellySize = 256;

// How far the bell is squeezed at a (fractional, wrapping) frame: 0 relaxed and widest, 1 at the push.
float JellySqueeze(float frame);

void DrawJellyfish(Canvas& canvas, float frame, Placement where);

}  // namespace art
