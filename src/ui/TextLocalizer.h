// Swaps the text on its object for the English one when the system language is not Japanese;
// the scene writes the Japanese texts.
#pragma once
#include <string>

#include "platform/Engine.h"

namespace pelluvia {

class TextLocalizer : public Component {
 public:
  TextLocalizer() = default;
  TextLocalizer(std::string english, int fontSize = 0) : englishText(std::move(english)), englishFontSize(fontSize) {}

  std::string englishText;
  int englishFontSize = 0;  // 0 keeps the scene's size

  void Start() override;
};

}  // namespace pelluvia
