#include "scenes/SceneParts.h"

namespace pelluvia {

void BuildCare(World& /*world*/, SceneRefs& /*refs*/) {}

}  // namespace pelluvia
