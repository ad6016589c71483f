#include "creature/Player.h"
#include "scenes/SceneParts.h"

namespace pelluvia {

void BuildCreature(World& world, SceneRefs& refs) {
  GameObject& player = world.CreateObject("player");
  player.tag = "Player";
  player.AddComponent<Player>();
  GameObject& mouth = world.CreateObject("mouse_pos");
  mouth.transform.SetParent(&player);
  mouth.transform.localPosition = {0, 0.45f, 0};
  refs.player = &player;
}

}  // namespace pelluvia
