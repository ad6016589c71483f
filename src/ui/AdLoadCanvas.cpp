#include "ui/AdLoadCanvas.h"

namespace pelluvia {

void AdLoadCanvas::Start() { StartCoroutine(RemoveLater()); }

Routine AdLoadCanvas::RemoveLater() {
  co_await WaitSeconds{lifeSeconds};
  world().Destroy(&gameObject());
}

}  // namespace pelluvia
