/*
 * Fills the field with the current name and edits it there; the Player is written to only on "ok".
 * Both buttons then destroy the panel.
 */
#include "creature/NameInputPanel.h"

#include <algorithm>

#include "creature/Player.h"

namespace pelluvia {

void NameInputPanel::Start() { inputField->text = world().FindObjectOfType<Player>()->GetPlayerName(); }

void NameInputPanel::OnTextChange() {
  const std::string& text = inputField->text;
  // Text without a line break needs no work. This also stops a repeat if SetText reports the
  // cleaned text as another change.
  if (text.find_first_of("\r\n") == std::string::npos) return;
  std::string cleaned = text;
  std::erase(cleaned, '\r');
  std::erase(cleaned, '\n');
  inputField->SetText(cleaned);
  StartCoroutine(DeselectInputField());
}

// The return key ends the entry: hiding the field for a frame takes its focus away.
Routine NameInputPanel::DeselectInputField() {
  co_await NextFrame{};
  inputField->focused = false;
  inputField->gameObject().SetActive(false);
  co_await NextFrame{};
  inputField->gameObject().SetActive(true);
}

void NameInputPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == "ok") {
    // The name is handed over before the panel, and the field with it, is destroyed.
    world().FindObjectOfType<Player>()->SetPlayerName(inputField->text);
    world().Destroy(&gameObject());
  } else if (buttonName == "cancel") {
    world().Destroy(&gameObject());
  }
}

}  // namespace pelluvia
