// What the game knows of the screen it is drawn on: the drawable size in pixels and the safe area
// (the part not covered by notches or rounded corners, origin at the bottom left). The back end
// writes it before each frame; the fitting components read it.
#pragma once
#include "platform/Component.h"

namespace pelluvia {

struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

class Screen : public Component {
 public:
  int width = 540;
  int height = 960;
  PixelRect safeArea{0, 0, 540, 960};

  // The world's screen, created on first use and kept across scene loads.
  static Screen& Of(World& world);
  // Sets the size; a safe area that covered the whole old screen follows the new size.
  void Resize(int w, int h);
};

}  // namespace pelluvia
