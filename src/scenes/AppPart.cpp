#include "app/AppManager.h"
#include "scenes/SceneParts.h"

namespace pelluvia {

void BuildApp(World& world, SceneRefs& refs) {
  GameObject& o = world.CreateObject("AppManager");
  // Fields first: the managers are looked up when the component is added.
  auto& app = o.AddComponent<AppManager>();
  app.player = refs.player;
  app.uiCanvas = refs.uiCanvas;
  app.buttons = refs.buttons;
  app.texts = refs.texts;
  app.watchEndButton = refs.watchEndButton;
  app.adLoadCanvasPrefab = refs.adLoadCanvasPrefab;
}

}  // namespace pelluvia
