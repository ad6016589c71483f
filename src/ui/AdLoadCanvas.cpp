/*
 * Notes the ad manager's answer count in Awake, then destroys its own object once that count rises
 * or lifeSeconds have passed, whichever comes first.
 */
#include "ui/AdLoadCanvas.h"

namespace pelluvia {

void AdLoadCanvas::Awake() {
  if (AdManager* a = world().FindObjectOfType<AdManager>()) {
    ads_ = ComponentRef<AdManager>(a);
    answeredBefore_ = a->interstitialAsksAnswered();
  }
}

void AdLoadCanvas::Update() {
  age_ += world().time().deltaTime;
  AdManager* a = ads_.Get();
  if (age_ >= lifeSeconds || (a && a->interstitialAsksAnswered() > answeredBefore_)) {
    world().Destroy(&gameObject());
    return;
  }
  if (picture && age_ >= showAfterSeconds) picture->SetActive(true);
}

}  // namespace pelluvia
