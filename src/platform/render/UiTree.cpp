/*
 * Walks the object tree depth first, passing active objects to a callback with their accumulated
 * group alpha, and picks the element under a point through that same walk. HitTest lets later
 * matches overwrite earlier ones, so picking follows any change to the drawing order.
 */
#include "platform/render/UiTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Widgets.h"

namespace pelluvia {

namespace {
void Visit(GameObject& o, float alpha, const std::function<void(GameObject&, float)>& visit) {
  // Leaves out the whole subtree, so a child active in itself is not visited under an inactive
  // parent.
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
  // The position is the centre, and a mirrored scale must not give a negative size: width 40 at
  // scale -2 centred on 100 spans 60 to 180 - 40 = 140.
  float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
  return {centre.x - w / 2, centre.y - h / 2, w, h};
}

void ForEachInDrawOrder(const World& world, const std::function<void(GameObject&, float)>& visit) {
  // Roots are walked by index: a visit never adds objects, but keep it safe if one does. Roots of a
  // sorting order above 0 come after all others, lowest first.
  const auto& objects = world.objects();
  std::vector<GameObject*> later;
  for (size_t i = 0; i < objects.size(); ++i) {
    GameObject& o = *objects[i];
    if (o.transform.parent()) continue;
    const UiRect* rect = o.GetComponent<UiRect>();
    if (rect && rect->sortingOrder > 0) later.push_back(&o);
    else Visit(o, 1.0f, visit);
  }
  // Stable, so roots of equal order keep their order from the world's list.
  std::stable_sort(later.begin(), later.end(), [](GameObject* a, GameObject* b) {
    return a->GetComponent<UiRect>()->sortingOrder < b->GetComponent<UiRect>()->sortingOrder;
  });
  for (GameObject* o : later) Visit(*o, 1.0f, visit);
}

UiHit HitTest(const World& world, Vec2 p) {
  UiHit hit;
  ForEachInDrawOrder(world, [&](GameObject& o, float alpha) {
    const UiRect* rect = o.GetComponent<UiRect>();
    if (!rect || alpha <= 0.01f) return;
    auto* button = o.GetComponent<Button>();
    auto* field = o.GetComponent<InputField>();
    // A disabled button whose rectangle blocks the pointer still takes the hit, with a null
    // button, and covers what lies beneath.
    if (button && !button->enabled) button = nullptr;
    if (!button && !field && !rect->blocksPointer) return;
    if (!CanvasRectOf(o).Contains(p)) return;
    hit = {&o, button, field};  // later in drawing order is on top
  });
  return hit;
}

}  // namespace pelluvia
