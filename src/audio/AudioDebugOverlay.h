// What the audio manager's developer overlay shows, as a list of boxes, labels and buttons in
// overlay units; a drawing back end shows them, a test can read and press them.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace pelluvia {

struct OverlayItem {
  enum class Kind { Box, Label, Button };
  Kind kind;
  float x, y, width, height;
  std::string text;
  std::function<void()> onClick;  // buttons only
};

using Overlay = std::vector<OverlayItem>;

}  // namespace pelluvia
