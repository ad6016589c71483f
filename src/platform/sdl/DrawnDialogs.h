// The window's native dialog service: message and choice dialogs drawn as cards over the dimmed
// game. Modal: while one is open the game gets no pointer or keys. Several stack; Enter and
// Escape answer the top one; callbacks run on the main thread from the event loop.
#pragma once
#include <nlohmann/json.hpp>
#include <map>

#include "platform/DialogStack.h"
#include "platform/render/FrameRenderer.h"

namespace pelluvia {

class DrawnDialogs : public DialogStack {
 public:
  using DialogStack::DialogStack;

  bool empty() const { return open().empty(); }
  size_t count() const { return open().size(); }

  // Pointer on the canvas: a press arms the top dialog's button under it, the release over the
  // same button answers. Both always report the pointer as taken.
  void PointerDown(Vec2 canvas);
  void PointerUp(Vec2 canvas);

  void Draw(FrameRenderer& renderer, const ScreenLayout& layout);

 private:
  struct Buttons {
    PixelRect confirm, refuse;  // canvas pixels, from the last draw
  };
  // 1 confirm, 0 refuse, 2 the extra button, -1 none, for the top dialog's button under the pointer.
  int ButtonAt(const OpenDialog& d, Vec2 canvas) const;
  void DrawOne(FrameRenderer& renderer, const ScreenLayout& layout, const OpenDialog& d);

  std::map<long long, Buttons> buttons_;  // by dialog id
  long long armedDialog_ = 0;
  int armed_ = -1;
};

}  // namespace pelluvia
