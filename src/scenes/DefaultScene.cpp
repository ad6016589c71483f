/*
 * Passes one local SceneRefs through the part builders in order; BuildLights, for one, needs
 * BuildUi's button and BuildCreature's player.
 */
#include "scenes/SceneParts.h"
#include "scenes/Scenes.h"

namespace pelluvia {

void BuildDefaultScene(World& world) {
  SceneRefs refs;
  BuildTank(world, refs);
  BuildUi(world, refs);
  BuildCreature(world, refs);
  BuildCare(world, refs);
  BuildAudio(world, refs);
  BuildLights(world, refs);
  BuildAds(world, refs);
  BuildApp(world, refs);
}

}  // namespace pelluvia
