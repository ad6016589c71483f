/*
 * Builds a fresh object on each call and returns its root, which lets these functions be stored as
 * templates and run whenever a ripple or panel is wanted. In both panels the controller component
 * sits on the root, and the input field or buttons on the card report to it through small
 * handlers.
 */
#include "scenes/CreatureTemplates.h"

#include <string>

#include "creature/NameInputPanel.h"
#include "creature/PlayerSelectPanel.h"
#include "creature/TapRipple.h"
#include "app/Define.h"
#include "rules/NameRules.h"
#include "ui/UiElement.h"

namespace pelluvia {

namespace {
bool Japanese(World& world) {
  // With no system service there is no language to ask, so the answer is true and the title comes
  // out in Japanese.
  ISystem* system = world.services().system;
  return !system || system->language() == SystemLanguage::Japanese;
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
  const Define& d = Define::Instance();
  DialogPanel panel = MakeDialogPanel(world, "NameInputPanel", {448, 290}, "ok", "cancel");
  auto& logic = panel.root->AddComponent<NameInputPanel>();
  // The handlers below keep this bare pointer, so the controller must live as long as the field
  // and buttons that call it.
  NameInputPanel* p = &logic;

  DialogText(world, "title", *panel.card, {0, -92}, {388, 44}, ja ? "名前を入力してください" : "Enter a name",
             DialogLook::kTitleSize, true)
      .fit = TextFit::Shrink;
  GameObject& field = UiElement(world, "input", panel.card, {0, -18}, {388, 64});
  auto& input = field.AddComponent<InputField>();
  input.fit = rules::FitName;  // the name the server takes, counted as the player sees it
  input.onValueChanged = [p](const std::string&) { p->OnTextChange(); };
  logic.inputField = &input;

  // The confirming button on the right, as in every dialog.
  CardButton(world, "ok", d.NORMAL_DIALOG_SELECT_TEXT_1, *panel.card, {98, 87}, 186, true, [p] { p->OnButtonClick("ok"); });
  CardButton(world, "cancel", d.NORMAL_DIALOG_SELECT_TEXT_2, *panel.card, {-98, 87}, 186, false,
             [p] { p->OnButtonClick("cancel"); });
  return panel.root;
}

GameObject* MakePlayerSelectPanel(World& world) {
  DialogPanel panel = MakeDialogPanel(world, "PlayerSelectPanel", {448, 360}, "", "");
  auto& logic = panel.root->AddComponent<PlayerSelectPanel>();
  PlayerSelectPanel* p = &logic;
  // Every species looks the same; the buttons only pass their ids.
  for (int id = 1; id <= 3; ++id) {
    std::string name = "type_" + std::to_string(id);
    // Ids 1, 2 and 3 land at y -110, 0 and 110, a column centred on zero. The handler copies the
    // id, since the loop variable is gone by the time of a press.
    CardButton(world, name, std::to_string(id), *panel.card, {0, -110.0f + 110.0f * (id - 1)}, 240, true,
               [p, id] { p->OnButtonClick(id); });
  }
  return panel.root;
}

}  // namespace pelluvia
