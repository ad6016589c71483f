/*
 * Links a back end to the game by looking up the needed component at each call, so no pointer is
 * kept across scene loads, and an absent component gives nullopt or false.
 */
#include "app/BackEndHooks.h"

#include "app/AppManager.h"
#include "care/CameraFade.h"
#include "platform/driver/LaunchOptions.h"
#include "scenes/Scenes.h"

namespace pelluvia {

std::optional<Color> FaderColour(const World& world) {
  auto* fade = world.FindObjectOfType<CameraFade>();
  if (!fade) return std::nullopt;
  return fade->currentColor();
}

void UseGameScenes(LaunchOptions& options) {
  options.registerScenes = RegisterScenes;
  options.bootScene = BOOT_SCENE;
  options.overlays = {FaderColour};
}

bool QuitFromWindow(World& world) {
  auto* app = world.FindObjectOfType<AppManager>();
  if (!app) return false;
  app->QuitApp();
  return true;
}

}  // namespace pelluvia
