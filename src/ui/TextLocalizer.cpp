#include "ui/TextLocalizer.h"

namespace pelluvia {

void TextLocalizer::Start() {
  Text* text = gameObject().GetComponent<Text>();
  ISystem* system = world().services().system;
  if (!system || system->language() == SystemLanguage::Japanese) return;
  text->Set(englishText);
  if (englishFontSize != 0 && englishFontSize != text->fontSize) {
    text->fontSize = englishFontSize;
    ++text->revision;  // renderers cache by revision; a new size needs a new picture
  }
}

}  // namespace pelluvia
