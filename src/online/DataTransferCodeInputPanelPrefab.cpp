// The code entry panel's template: a card with a prompt, the code field and "ok" / "cancel".
#include "app/Define.h"
#include "ui/UiElement.h"
#include "online/DataTransferCodeInputPanel.h"

namespace pelluvia {

GameObject* DataTransferCodeInputPanelPrefab(World& world) {
  const bool ja = world.services().system && world.services().system->language() == SystemLanguage::Japanese;
  const Define& define = Define::Instance();

  DialogPanel dialog = MakeDialogPanel(world, "DataTransferCodeInputPanel", {448, 300}, "ok", "cancel");
  auto& panel = dialog.root->AddComponent<DataTransferCodeInputPanel>();

  DialogText(world, "prompt", *dialog.card, {0, -88}, {388, 70},
             ja ? "機種変更コードを入力してください" : "Enter your save-code", DialogLook::kTextSize + 1, true);

  GameObject& field = UiElement(world, "inputField", dialog.card, {0, -10}, {388, 64});
  panel.inputField = &field.AddComponent<InputField>();
  panel.inputField->focused = true;
  panel.inputField->onValueChanged = [&panel](const std::string&) { panel.OnTextChange(); };
  // A keyboard that ends the entry instead of typing a line break: the same loss of focus.
  panel.inputField->onEndEdit = [&panel](const std::string&) { panel.StartCoroutine(panel.DeselectInputField()); };

  CardButton(world, "cancel", define.NORMAL_DIALOG_SELECT_TEXT_2, *dialog.card, {-98, 92}, 186, false,
             [&panel] { panel.OnButtonClick("cancel"); });
  CardButton(world, "ok", define.NORMAL_DIALOG_SELECT_TEXT_1, *dialog.card, {98, 92}, 186, true,
             [&panel] { panel.OnButtonClick("ok"); });
  return dialog.root;
}

}  // namespace pelluvia
