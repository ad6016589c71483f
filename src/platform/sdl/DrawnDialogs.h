// The window's native dialog service: message and choice dialogs drawn as cards over the dimmed
// game. Modal: while one is open the game gets no pointer or keys. Several stack; Enter and
// Escape answer the top one; callbacks run on the main thread from the event loop.
#pragma once
#include <nlohmann/json.hpp>

#include "platform/DialogStack.h"
#include "platform/render/DialogCards.h"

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

  // Adds the open dialogs to the frame being recorded.
  void Draw(FrameRenderer& renderer, const ScreenLayout& layout) { cards_.Draw(renderer, layout, open()); }

 private:
  DialogCards cards_;
};

}  // namespace pelluvia
