// The code entry panel's template: a card with a prompt, the code field and "ok" / "cancel".
#include "app/Define.h"
#include "ui/UiElement.h"
#include "online/DataTransferCodeInputPanel.h"

namespace pelluvia {
namespace {

void AddButton(World& world, const char* name, const std::string& label, GameObject& parent, Vec2 centre,
               DataTransferCodeInputPanel& panel, Color colour) {
  std::string buttonName = name;
  CardButton(world, name, label, parent, centre, colour, [&panel, buttonName] { panel.OnButtonClick(buttonName); });
}

}  // namespace

GameObject* DataTransferCodeInputPanelPrefab(World& world) {
  const bool ja = world.services().system && world.services().system->language() == SystemLanguage::Japanese;
  const Define& define = Define::Instance();

  GameObject& root = UiElement(world, "DataTransferCodeInputPanel", nullptr, {0, -80}, {480, 360});
  root.GetComponent<UiRect>()->blocksPointer = true;
  root.AddComponent<Panel>();
  auto& card = root.AddComponent<Image>();
  card.color = {0.95f, 0.97f, 1, 1};
  card.cornerRadius = 24;
  auto& panel = root.AddComponent<DataTransferCodeInputPanel>();

  auto& prompt = UiElement(world, "prompt", &root, {0, -110}, {440, 80}).AddComponent<Text>();
  prompt.text = ja ? "機種変更コードを入力してください" : "Enter your save-code";
  prompt.fontSize = 26;
  prompt.color = {0.15f, 0.2f, 0.3f, 1};
  prompt.shadow = false;

  GameObject& field = UiElement(world, "inputField", &root, {0, -10}, {420, 72});
  auto& fieldBack = field.AddComponent<Image>();
  fieldBack.color = {1, 1, 1, 1};
  fieldBack.cornerRadius = 10;
  panel.inputField = &field.AddComponent<InputField>();
  panel.inputField->focused = true;
  panel.inputField->onValueChanged = [&panel](const std::string&) { panel.OnTextChange(); };
  // A keyboard that ends the entry instead of typing a line break: the same loss of focus.
  panel.inputField->onEndEdit = [&panel](const std::string&) { panel.StartCoroutine(panel.DeselectInputField()); };

  AddButton(world, "cancel", define.NORMAL_DIALOG_SELECT_TEXT_2, root, {-110, 110}, panel, {0.62f, 0.66f, 0.72f, 1});
  AddButton(world, "ok", define.NORMAL_DIALOG_SELECT_TEXT_1, root, {110, 110}, panel, {0.2f, 0.55f, 0.85f, 1});
  return &root;
}

}  // namespace pelluvia
