// A review picture, not an asset: every creature frame over a piece of the tank, in order.
#pragma once

#include <vector>

#include "Canvas.h"

namespace art {

Canvas DrawContactSheet(const Canvas& background);
// Any pictures laid out in rows over the tank, to judge them where the game shows them.
// The tank as a player might see it: creature, pellets, a ripple and the button row.
Canvas DrawSceneMock(const Canvas& background);
Canvas DrawPictureSheet(const Canvas& background, const std::vector<const Canvas*>& pictures, int zoom);

}  // namespace art
