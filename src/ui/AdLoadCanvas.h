// The overlay put up while an interstitial ad is asked for: it holds taps back until the ad
// coordinator has answered the ask (an ad shown over it, or none ready), then goes. The dim and
// its words appear only when the answer takes longer than a blink, so a tank with no ad to show
// is not flashed dark after every water change and menu close.
#pragma once
#include "ads/AdManager.h"
#include "platform/Engine.h"

namespace pelluvia {

class AdLoadCanvas : public Component {
 public:
  float lifeSeconds = 0.6f;        // at most, when no coordinator answers
  float showAfterSeconds = 0.25f;  // the ad is asked for 0.1 s after the overlay goes up
  GameObject* picture = nullptr;   // the dim and "Loading…", shown once the wait is seen

  void Awake() override;
  void Update() override;

 private:
  ComponentRef<AdManager> ads_;
  int answeredBefore_ = 0;
  float age_ = 0;
};

}  // namespace pelluvia
