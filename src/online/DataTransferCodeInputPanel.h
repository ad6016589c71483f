// The code entry panel of a save transfer: one text field and the "ok" and "cancel" buttons.
// A pasted line break is taken out and ends the entry.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class DataTransferCodeInputPanel : public Component {
 public:
  InputField* inputField = nullptr;

  void OnTextChange();
  Routine DeselectInputField();
  void OnButtonClick(const std::string& buttonName);
  void Inspect(nlohmann::json& snapshot) const override;
};

// The template set as the scene's codeInputPanelPrefab.
GameObject* DataTransferCodeInputPanelPrefab(World& world);

}  // namespace pelluvia
