// Text input with input methods in the browser, through SDL. SDL's own page keyboard reads keys
// on the canvas and has no input method; while a text field has the keyboard, the page's hidden
// text box (page/ime.js) takes it instead, placed over the field so that the candidate window and
// a phone's keyboard show there. What the box receives comes back as SDL events: committed text
// as SDL_TEXTINPUT, the composition as SDL_TEXTEDITING, Enter, Escape and Backspace as keys; the
// game reads them as it reads the desktop's.
#pragma once
#include <SDL.h>

#include <string>

namespace pelluvia {

class TextInputBridge {
 public:
  // Once a frame: whether a field has the keyboard and where it is (window points).
  void Sync(bool active, SDL_Rect rect);

  static void PushText(const std::string& utf8);
  static void PushComposition(const std::string& utf8);
  static void PushKey(SDL_Keycode key);

 private:
  bool active_ = false;
  SDL_Rect rect_{};
};

}  // namespace pelluvia
