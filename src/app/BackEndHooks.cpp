#include "app/BackEndHooks.h"

#include "app/AppManager.h"
#include "care/CameraFade.h"

namespace pelluvia {

std::optional<Color> FaderColour(const World& world) {
  auto* fade = world.FindObjectOfType<CameraFade>();
  if (!fade) return std::nullopt;
  return fade->currentColor();
}

bool QuitFromWindow(World& world) {
  auto* app = world.FindObjectOfType<AppManager>();
  if (!app) return false;
  app->QuitApp();
  return true;
}

}  // namespace pelluvia
