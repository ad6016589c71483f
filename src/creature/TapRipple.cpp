/*
 * Runs two tweens of equal length, one widening the ring and one fading it; the widening one
 * destroys the object when it completes.
 */
#include "creature/TapRipple.h"

namespace pelluvia {

void TapRipple::Start() {
  GameObject* self = &gameObject();
  World* w = &world();
  Sprite* sprite = self->GetComponent<Sprite>();
  w->tweens().Scale(*self, {startScale, startScale, 1}, {endScale, endScale, 1}, duration, Ease::OutCubic,
                    [w, self] { w->Destroy(self); });
  if (sprite) {
    float alpha = sprite->color.a;
    // Scales the sprite's own starting alpha: 0.5 becomes 0.25 at e = 0.5.
    w->tweens().Play(*self, duration, Ease::InQuad, [sprite, alpha](float e) { sprite->color.a = alpha * (1 - e); });
  }
}

}  // namespace pelluvia
