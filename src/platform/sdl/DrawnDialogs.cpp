/*
 * Pairs a press with its release through the dialog id and button armed in the cards.
 */
#include "platform/sdl/DrawnDialogs.h"

namespace pelluvia {

void DrawnDialogs::PointerDown(Vec2 canvas) {
  if (open().empty()) return;
  cards_.Arm(open().back().id, cards_.ButtonAt(open().back(), canvas));
}

void DrawnDialogs::PointerUp(Vec2 canvas) {
  if (open().empty()) return;
  // If another dialog came on top since the press, the ids differ and nothing is answered.
  const int armed = open().back().id == cards_.armedDialog() ? cards_.armed() : -1;
  cards_.Arm(cards_.armedDialog(), -1);
  if (armed >= 0 && cards_.ButtonAt(open().back(), canvas) == armed) {
    if (armed == 2) ActOnTop();
    else AnswerTop(armed == 1);
  }
}

}  // namespace pelluvia
