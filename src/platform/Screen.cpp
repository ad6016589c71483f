/*
 * Looks for an existing Screen before making one, so repeated calls share one size and safe area.
 */
#include "platform/Screen.h"

#include "platform/World.h"

namespace pelluvia {

Screen& Screen::Of(World& world) {
  if (auto* s = world.FindObjectOfType<Screen>(true)) return *s;
  GameObject& o = world.CreateObject("Screen");
  world.DontDestroyOnLoad(o);
  return o.AddComponent<Screen>();
}

void Screen::Resize(int w, int h) {
  // Tested before width and height change, since it needs the old size; an inset area keeps its
  // pixels.
  bool whole = safeArea == PixelRect{0, 0, static_cast<float>(width), static_cast<float>(height)};
  width = w;
  height = h;
  if (whole) safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace pelluvia
