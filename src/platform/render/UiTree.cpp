#include "platform/render/UiTree.h"

#include <cmath>

#include "platform/Widgets.h"

namespace pelluvia {

namespace {
void Visit(GameObject& o, float alpha, const std::function<void(GameObject&, float)>& visit) {
  if (o.destroyed() || !o.activeSelf()) return;
  if (auto* g = o.GetComponent<CanvasGroup>()) alpha *= g->alpha;
  visit(o, alpha);
  for (GameObject* child : o.transform.children()) Visit(*child, alpha, visit);
}
}  // namespace

PixelRect CanvasRectOf(const GameObject& object) {
  const UiRect* r = object.GetComponent<UiRect>();
  Vec2 size = r ? r->size : Vec2{0, 0};
  Vec3 scale = object.transform.lossyScale();
  Vec2 centre = object.transform.position().xy();
  float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

void ForEachInDrawOrder(const World& world, const std::function<void(GameObject&, float)>& visit) {
  // Roots are walked by index: a visit never adds objects, but keep it safe if one does.
  const auto& objects = world.objects();
  for (size_t i = 0; i < objects.size(); ++i) {
    GameObject& o = *objects[i];
    if (!o.transform.parent()) Visit(o, 1.0f, visit);
  }
}

UiHit HitTest(const World& world, Vec2 p) {
  UiHit hit;
  ForEachInDrawOrder(world, [&](GameObject& o, float alpha) {
    const UiRect* rect = o.GetComponent<UiRect>();
    if (!rect || alpha <= 0.01f) return;
    auto* button = o.GetComponent<Button>();
    auto* field = o.GetComponent<InputField>();
    if (button && !button->enabled) button = nullptr;
    if (!button && !field && !rect->blocksPointer) return;
    if (!CanvasRectOf(o).Contains(p)) return;
    hit = {&o, button, field};  // later in drawing order is on top
  });
  return hit;
}

}  // namespace pelluvia
