// The one way scene code places a UI element: a named object under `parent` whose centre is
// `centre` canvas pixels (y down) from the parent's centre, `size` pixels large; and the pieces of
// the panels in the dialogs' look.
#pragma once
#include <functional>
#include <string>

#include "platform/DialogLook.h"
#include "platform/Engine.h"

namespace pelluvia {

inline GameObject& UiElement(World& world, const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

// A panel in the dialogs' look: `name` is a layer over the whole canvas that dims the game and
// takes every press, carrying the Panel marker and the keys (Enter presses `confirm`, Escape
// `refuse`); its child "card" of `size` canvas pixels holds the content.
struct DialogPanel {
  GameObject* root;
  GameObject* card;
};
inline DialogPanel MakeDialogPanel(World& world, const std::string& name, Vec2 size, const std::string& confirm,
                                   const std::string& refuse) {
  GameObject& root = UiElement(world, name, nullptr, {0, 0}, {540, 960});
  root.GetComponent<UiRect>()->blocksPointer = true;
  root.AddComponent<Image>().color = DialogLook::kDim;
  root.AddComponent<Panel>();
  root.AddComponent<KeyAnswers>(confirm, refuse);
  GameObject& card = UiElement(world, "card", &root, {0, 0}, size);
  card.GetComponent<UiRect>()->blocksPointer = true;
  auto& face = card.AddComponent<Image>();
  face.color = DialogLook::kCard;
  face.cornerRadius = DialogLook::kCornerRadius;
  return {&root, &card};
}

// Dark text on a dialog card.
inline Text& DialogText(World& world, const std::string& name, GameObject& parent, Vec2 centre, Vec2 size,
                        const std::string& text, float fontSize, bool bold = false) {
  auto& t = UiElement(world, name, &parent, centre, size).AddComponent<Text>();
  t.fontSize = static_cast<int>(fontSize);
  t.color = DialogLook::kInk;
  t.bold = bold;
  t.shadow = false;
  t.Set(text);
  return t;
}

// A dialog's button: the confirming one filled, the refusing one outlined; the caption shrinks to
// fit in either language.
inline GameObject& CardButton(World& world, const std::string& name, const std::string& caption, GameObject& parent,
                              Vec2 centre, float width, bool confirming, std::function<void()> onClick) {
  GameObject& b = UiElement(world, name, &parent, centre, {width, DialogLook::kButtonHeight});
  auto& face = b.AddComponent<Image>();
  face.color = DialogLook::kAccent;
  face.cornerRadius = DialogLook::kButtonHeight / 2;
  if (!confirming) face.outline = DialogLook::kOutline;
  b.AddComponent<Button>().onClick = std::move(onClick);
  auto& text = UiElement(world, "label", &b, {0, 0}, {width, DialogLook::kButtonHeight}).AddComponent<Text>();
  text.Set(caption);
  text.fontSize = static_cast<int>(DialogLook::kTextSize);
  text.bold = true;
  text.shadow = false;
  text.fit = TextFit::Shrink;
  text.color = confirming ? Color{1, 1, 1, 1} : DialogLook::kAccent;
  return b;
}

}  // namespace pelluvia
