// A review picture, not an asset: every creature frame over a piece of the tank, in order.
#pragma once

#include <vector>

#include "Canvas.h"

namespace art {

Canvas DrawContactSheet(const Canvas& background);
// Any pictures laid out in rows over the tank, to judge them where the game shows them.
Canvas DrawPictureSheet(const Canvas& background, const std::vector<const Canvas*>& pictures);

}  // namespace art
