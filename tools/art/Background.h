// The tank behind everything: water darkening with depth, light from the surface, a sand floor.
#pragma once

#include "Canvas.h"

namespace art {

constexpr int kTankWidth = 540;
constexpr int kTankHeight = 960;

Canvas DrawBackground();

}  // namespace art
