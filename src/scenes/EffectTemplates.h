// Object templates of the light modes' glow bursts: the small glow at a point of the creature's
// path and the large glow at the creature that ends a burst.
#pragma once
#include "platform/World.h"

namespace pelluvia {

GameObject* MakeSmallGlow(World& world);
GameObject* MakeLargeGlow(World& world);

}  // namespace pelluvia
