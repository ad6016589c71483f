/*
 * Passes each press outside the UI to the player, if one is set.
 */
#include "creature/TankTouch.h"

#include "creature/Player.h"

namespace pelluvia {

void TankTouch::Update() {
  const PointerState& pointer = world().pointer();
  if (pointer.down && !pointer.overUi && player) player->OnUserTap();
}

}  // namespace pelluvia
