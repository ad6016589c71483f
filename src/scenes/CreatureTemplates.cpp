#include "scenes/CreatureTemplates.h"

#include <string>

#include "creature/NameInputPanel.h"
#include "creature/PlayerSelectPanel.h"
#include "creature/TapRipple.h"
#include "ui/UiElement.h"

namespace pelluvia {

namespace {
bool Japanese(World& world) {
  ISystem* system = world.services().system;
  return !system || system->language() == SystemLanguage::Japanese;
}

void Label(GameObject& o, const std::string& text, Color color) {
  auto& t = o.AddComponent<Text>();
  t.color = color;
  t.shadow = false;
  t.Set(text);
}

GameObject& PanelButton(World& world, const char* name, GameObject& parent, Vec2 centre, bool filled,
                        const std::string& text, std::function<void()> onClick) {
  GameObject& b = UiElement(world, name, &parent, centre, {170, 64});
  b.AddComponent<Image>().picture = filled ? "pill_filled" : "pill_outlined";
  Label(b, text, filled ? Color{1, 1, 1, 1} : Color{0.15f, 0.2f, 0.25f, 1});
  b.AddComponent<Button>().onClick = std::move(onClick);
  return b;
}

GameObject& PanelCard(World& world, const char* name, Vec2 size) {
  GameObject& panel = UiElement(world, name, nullptr, {0, 0}, size);
  panel.GetComponent<UiRect>()->blocksPointer = true;
  panel.AddComponent<Image>().picture = "panel";
  panel.AddComponent<Panel>();
  return panel;
}
}  // namespace

GameObject* MakeTapRipple(World& world) {
  GameObject& o = world.CreateObject("tap_effect");
  auto& sprite = o.AddComponent<Sprite>();
  sprite.picture = "ripple";
  sprite.layer = SortingLayer::Effect;
  sprite.color = {1, 1, 1, 0.8f};
  o.AddComponent<TapRipple>();
  return &o;
}

GameObject* MakeNamePanel(World& world) {
  const bool ja = Japanese(world);
  GameObject& panel = PanelCard(world, "NameInputPanel", {460, 300});
  auto& logic = panel.AddComponent<NameInputPanel>();
  NameInputPanel* p = &logic;

  Label(UiElement(world, "title", &panel, {0, -95}, {400, 40}), ja ? "名前を入力してください" : "Enter a name",
        {0.15f, 0.2f, 0.25f, 1});
  GameObject& field = UiElement(world, "input", &panel, {0, -20}, {380, 60});
  field.AddComponent<Image>().color = {1, 1, 1, 1};
  auto& input = field.AddComponent<InputField>();
  input.onValueChanged = [p](const std::string&) { p->OnTextChange(); };
  logic.inputField = &input;

  PanelButton(world, "ok", panel, {95, 85}, true, "OK", [p] { p->OnButtonClick("ok"); });
  PanelButton(world, "cancel", panel, {-95, 85}, false, ja ? "キャンセル" : "Cancel",
              [p] { p->OnButtonClick("cancel"); });
  return &panel;
}

GameObject* MakePlayerSelectPanel(World& world) {
  GameObject& panel = PanelCard(world, "PlayerSelectPanel", {460, 360});
  auto& logic = panel.AddComponent<PlayerSelectPanel>();
  PlayerSelectPanel* p = &logic;
  // Every species looks the same; the buttons only pass their ids.
  for (int id = 1; id <= 3; ++id) {
    std::string name = "type_" + std::to_string(id);
    PanelButton(world, name.c_str(), panel, {0, -110.0f + 110.0f * (id - 1)}, true, std::to_string(id),
                [p, id] { p->OnButtonClick(id); });
  }
  return &panel;
}

}  // namespace pelluvia
