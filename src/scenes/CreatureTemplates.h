// Object templates of the creature's subsystem: the tap ripple, the name panel and the species panel.
#pragma once
#include "platform/World.h"

namespace pelluvia {

GameObject* MakeTapRipple(World& world);
GameObject* MakeNamePanel(World& world);
GameObject* MakePlayerSelectPanel(World& world);

}  // namespace pelluvia
