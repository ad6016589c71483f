#include "app/AppManager.h"
#include "scenes/Scenes.h"

namespace pelluvia {

void BuildDefaultScene(World& world) {
  GameObject& app = world.CreateObject("AppManager");
  app.AddComponent<AppManager>();
}

}  // namespace pelluvia
