#include "ui/SafeAreaFitter.h"

#include "platform/Camera.h"

namespace pelluvia {

namespace {
constexpr Vec2 kCanvas{540, 960};

Vec2 ParentSize(const GameObject& object) {
  GameObject* parent = object.transform.parent();
  UiRect* r = parent ? parent->GetComponent<UiRect>() : nullptr;
  return r ? r->size : kCanvas;
}
}  // namespace

// UiRect places a centre relative to the parent's centre with y down; anchors run from the
// parent's bottom left corner with y up.
Anchors SafeAreaFitter::AnchorsOf(const GameObject& object) {
  Vec2 p = ParentSize(object);
  Vec2 size = object.GetComponent<UiRect>()->size;
  Vec3 c = object.transform.localPosition;
  float left = p.x / 2 + c.x - size.x / 2;
  float top = p.y / 2 + c.y - size.y / 2;  // from the parent's top
  return {{left / p.x, (p.y - top - size.y) / p.y}, {(left + size.x) / p.x, (p.y - top) / p.y}};
}

void SafeAreaFitter::SetAnchors(GameObject& object, Anchors a) {
  Vec2 p = ParentSize(object);
  Vec2 size{(a.max.x - a.min.x) * p.x, (a.max.y - a.min.y) * p.y};
  float left = a.min.x * p.x, top = (1 - a.max.y) * p.y;
  object.GetComponent<UiRect>()->size = size;
  object.transform.localPosition = {left + size.x / 2 - p.x / 2, top + size.y / 2 - p.y / 2,
                                    object.transform.localPosition.z};
}

void SafeAreaFitter::Awake() {
  target = gameObject().GetComponent<UiRect>();
  ApplySafeArea();
}

void SafeAreaFitter::ApplySafeArea() {
  const Screen& screen = Screen::Of(world());
  SetAnchors(gameObject(), ClampToSafeArea(AnchorsOf(gameObject()), screen.safeArea, screen.width, screen.height));
}

}  // namespace pelluvia
