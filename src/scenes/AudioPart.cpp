#include "scenes/SceneParts.h"

namespace pelluvia {

void BuildAudio(World& /*world*/, SceneRefs& /*refs*/) {}

}  // namespace pelluvia
