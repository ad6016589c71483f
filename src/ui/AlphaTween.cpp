#include "ui/AlphaTween.h"

namespace pelluvia {

// A new play replaces one still running, so opening and closing quickly never leaves two fades
// fighting over the same alpha.
void AlphaTween::Play(bool reverse) {
  world().tweens().Kill(gameObject());
  world().tweens().Alpha(gameObject(), from, to, duration, ease, {}, reverse);
}

}  // namespace pelluvia
