// The creature's frames at other sizes than the 256 px ones, so the game draws each at about the
// size it shows: small ones carry a soft halo that keeps a newborn creature visible in the open
// tank; large ones are cropped to the centred box the creature fills, to spare memory.
#pragma once

#include "Canvas.h"

namespace art {

// Nominal sizes besides kJellySize; the game finds them as "kumanomi_N@SIZE".
constexpr int kJellyVariantSizes[] = {64, 128, 512, 1024};

// The frame of nominal size `size`: square up to kJellySize, cropped (and centred) above it.
Canvas DrawJellyVariant(int frame, int size);

}  // namespace art
