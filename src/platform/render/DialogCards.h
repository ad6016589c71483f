// Open dialogs drawn as cards over the dimmed game, the newest on top, each dimming what is
// behind it: the window's dialogs, and the same cards in the headless back end's pictures. The
// cards remember where their buttons were drawn, for the pointer.
#pragma once
#include <deque>
#include <map>

#include "platform/DialogStack.h"
#include "platform/render/FrameRenderer.h"

namespace pelluvia {

class DialogCards {
 public:
  // Adds the cards to the frame being recorded (between BeginFrame and EndFrame).
  void Draw(FrameRenderer& renderer, const ScreenLayout& layout, const std::deque<OpenDialog>& open);
  // 1 confirm, 0 refuse, 2 the extra button, -1 none: the dialog's button at a canvas point, as
  // last drawn.
  int ButtonAt(const OpenDialog& dialog, Vec2 canvas) const;
  // The button held down, drawn pressed: dialog id and button (-1 none).
  void Arm(long long dialog, int button) { armedDialog_ = dialog, armed_ = button; }
  long long armedDialog() const { return armedDialog_; }
  int armed() const { return armed_; }

 private:
  struct Buttons {
    PixelRect confirm, refuse;  // canvas pixels, from the last draw
  };
  void DrawOne(FrameRenderer& renderer, const ScreenLayout& layout, const OpenDialog& d);

  std::map<long long, Buttons> buttons_;  // by dialog id
  long long armedDialog_ = 0;
  int armed_ = -1;
};

}  // namespace pelluvia
