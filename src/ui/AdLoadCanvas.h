// The overlay put up while an interstitial ad is requested; it removes itself after a moment.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class AdLoadCanvas : public Component {
 public:
  float lifeSeconds = 0.6f;  // the ad is requested 0.1 s after the overlay goes up

  void Start() override;

 private:
  Routine RemoveLater();
};

}  // namespace pelluvia
