#include "scenes/SceneParts.h"

namespace pelluvia {

void BuildCreature(World& /*world*/, SceneRefs& /*refs*/) {}

}  // namespace pelluvia
