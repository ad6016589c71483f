#include "ui/WorldFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"

namespace pelluvia {

namespace {
constexpr float kCanvasW = 540, kCanvasH = 960;

// The centre of a UI element's parent on the canvas: the sum of the centres up the chain.
Vec2 ParentCentre(const GameObject& o) {
  Vec2 c;
  for (GameObject* p = o.transform.parent(); p; p = p->transform.parent())
    c = c + p->transform.localPosition.xy();
  return c;
}
}  // namespace

Vec2 WorldFollower::WorldToCanvas(const Camera& camera, Vec2 world) {
  const Rect& r = camera.rect;
  const float vx = r.x * kCanvasW, vw = r.width * kCanvasW;
  const float vy = (1 - r.y - r.height) * kCanvasH, vh = r.height * kCanvasH;
  const float half = camera.orthographicSize > 0 ? camera.orthographicSize : 5;
  const float ppu = vh / (2 * half);
  const Vec2 eye = camera.transform().position().xy();
  return {vx + vw / 2 + (world.x - eye.x) * ppu, vy + vh / 2 - (world.y - eye.y) * ppu};
}

void WorldFollower::Start() {
  if (!target && !targetName.empty()) target = world().Find(targetName);
}

void WorldFollower::Update() {
  const Camera* camera = Camera::Main(world());
  if (!target || target->destroyed() || !camera) return;
  const Vec3 p = target->transform.position();
  // The top of the target's picture, however the growth rules have scaled it.
  float height = std::abs(target->transform.lossyScale().y);
  if (const Sprite* sprite = target->GetComponentInChildren<Sprite>())
    height = sprite->size.y * std::abs(sprite->gameObject().transform.lossyScale().y);
  const float top = p.y + height / 2 + margin;
  Vec2 c = WorldToCanvas(*camera, {p.x, top});
  c.y = std::max(c.y, minTop);
  // Near a side wall the label stays whole on the canvas rather than running off its edge.
  if (const UiRect* rect = gameObject().GetComponent<UiRect>()) {
    const float half = rect->size.x / 2;
    c.x = std::clamp(c.x, half, 540.0f - half);
  }
  const Vec2 local = c - ParentCentre(gameObject());
  transform().localPosition = {local.x, local.y, transform().localPosition.z};
}

}  // namespace pelluvia
