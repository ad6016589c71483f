/*
 * Turns a line break in the code field into the end of the entry, and a button press into a lookup
 * or a dismissal.
 */
#include "online/DataTransferCodeInputPanel.h"

#include <nlohmann/json.hpp>

#include "online/DataTransferManager.h"

namespace pelluvia {

void DataTransferCodeInputPanel::OnTextChange() {
  std::string& text = inputField->text;
  if (text.find_first_of("\r\n") == std::string::npos) return;
  // Edits the field's own text through the reference: "AB\r\nCD" becomes "ABCD".
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  StartCoroutine(DeselectInputField());
}

// Hiding the field for a frame takes the focus away, so the return key ends the entry.
Routine DataTransferCodeInputPanel::DeselectInputField() {
  co_await NextFrame{};
  inputField->focused = false;
  // The coroutine runs on the panel, so hiding the field's separate object does not stop it before
  // the field is shown again.
  inputField->gameObject().SetActive(false);
  co_await NextFrame{};
  inputField->gameObject().SetActive(true);
}

void DataTransferCodeInputPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == "ok") {
    // The text is read before the panel is destroyed; with no manager found, the panel still
    // closes.
    if (auto* manager = world().FindObjectOfType<DataTransferManager>()) manager->GetData(inputField->text);
    world().Destroy(&gameObject());
  } else if (buttonName == "cancel") {
    world().Destroy(&gameObject());
  }
}

void DataTransferCodeInputPanel::Inspect(nlohmann::json& snapshot) const {
  snapshot["codeInputPanel"] = {{"text", inputField->text},
                                {"focused", inputField->focused},
                                {"fieldShown", inputField->gameObject().activeSelf()}};
}

}  // namespace pelluvia
