// The panel on which the player edits the creature's name.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class NameInputPanel : public Component {
 public:
  InputField* inputField = nullptr;

  void Start() override;
  void OnTextChange();
  void OnButtonClick(const std::string& buttonName);

 private:
  Routine DeselectInputField();
};

}  // namespace pelluvia
