// Keeps a sinking picture (a pellet) behind the status texts: faint while it is level with them,
// so the values stay easy to read and the player still sees the food arrive, it comes fully
// into view just below them. Costs nothing to draw, where a plate behind the texts costs the
// software renderer a blend of its area every frame (measured: 1.5 points of a core).
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class BehindStatus : public Component {
 public:
  float statusBottom = 106;  // canvas pixels: the bottom of the status texts' two rows
  float fade = 26;           // canvas pixels over which it comes into view
  float behind = 0.35f;      // its alpha, as a share of its own, while level with the texts

  void Start() override;
  void Update() override;

 private:
  Sprite* sprite_ = nullptr;
  float alpha_ = 1;
};

}  // namespace pelluvia
