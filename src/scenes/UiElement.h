// The one way scene code places a UI element: a named object under `parent` whose centre is
// `centre` canvas pixels (y down) from the parent's centre, `size` pixels large.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

inline GameObject& UiElement(World& world, const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

}  // namespace pelluvia
