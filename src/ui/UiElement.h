// The one way scene code places a UI element: a named object under `parent` whose centre is
// `centre` canvas pixels (y down) from the parent's centre, `size` pixels large; and the filled,
// rounded button with a caption that panels and dialogs share.
#pragma once
#include <functional>
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

inline GameObject& UiElement(World& world, const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

inline GameObject& CardButton(World& world, const std::string& name, const std::string& caption, GameObject& parent,
                              Vec2 centre, Color colour, std::function<void()> onClick) {
  GameObject& b = UiElement(world, name, &parent, centre, {180, 64});
  auto& face = b.AddComponent<Image>();
  face.color = colour;
  face.cornerRadius = 14;
  b.AddComponent<Button>().onClick = std::move(onClick);
  auto& text = UiElement(world, "label", &b, {0, 0}, {180, 64}).AddComponent<Text>();
  text.text = caption;
  text.fontSize = 26;
  text.bold = true;
  text.shadow = false;
  return b;
}

}  // namespace pelluvia
