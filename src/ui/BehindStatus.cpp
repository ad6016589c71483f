/*
 * Fades the sprite each frame by how far its top edge has sunk past the status texts.
 */
#include "ui/BehindStatus.h"

#include <algorithm>

#include "platform/Camera.h"
#include "ui/WorldFollower.h"

namespace pelluvia {

void BehindStatus::Start() {
  sprite_ = gameObject().GetComponent<Sprite>();
  if (sprite_) alpha_ = sprite_->color.a;
  Update();
}

void BehindStatus::Update() {
  const Camera* camera = Camera::Main(world());
  if (!sprite_ || !camera) return;
  const Vec3 p = transform().position();
  // The picture's top edge against the texts' bottom edge.
  const float top = WorldFollower::WorldToCanvas(*camera, {p.x, p.y + sprite_->size.y / 2}).y;
  // With the defaults, a top edge at 119 gives (119 - 106) / 26 = 0.5, so 0.675 of the starting
  // alpha.
  const float below = std::clamp((top - statusBottom) / fade, 0.0f, 1.0f);
  sprite_->color.a = alpha_ * (behind + (1 - behind) * below);
}

}  // namespace pelluvia
