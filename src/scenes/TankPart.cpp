#include "scenes/SceneParts.h"

namespace pelluvia {

void BuildTank(World& /*world*/, SceneRefs& /*refs*/) {}

}  // namespace pelluvia
