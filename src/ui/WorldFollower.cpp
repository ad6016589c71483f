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
  // The highest point of the target's drawing, however the growth rules scaled it and however
  // it is turned: the corners of the box its picture's drawing fills.
  Vec2 anchor = target->transform.position().xy();
  float top = anchor.y + std::abs(target->transform.lossyScale().y) / 2;
  if (const Sprite* sprite = target->GetComponentInChildren<Sprite>()) {
    const Transform& st = sprite->gameObject().transform;
    const Vec3 scale = st.lossyScale();
    const float w = sprite->size.x * std::abs(scale.x), h = sprite->size.y * std::abs(scale.y);
    const Vec2 centre = st.position().xy();
    const float rad = st.rotation() * 3.14159265f / 180, cs = std::cos(rad), sn = std::sin(rad);
    top = -1e30f;
    for (float x : {-drawnHalfWidth * w, drawnHalfWidth * w})
      for (float y : {drawnTop * h, -drawnBottom * h}) top = std::max(top, centre.y + x * sn + y * cs);
    anchor.x = centre.x;
  }
  Vec2 c = WorldToCanvas(*camera, {anchor.x, top + margin});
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
