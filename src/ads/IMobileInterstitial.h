// A full-screen ad through the network ad SDK. The game places none; a scene may.
#pragma once
#include "ads/IMobileAdIds.h"
#include "platform/Engine.h"

namespace pelluvia {

class IMobileInterstitial : public Component {
 public:
  IMobileAdIds iOSIMobileAdIds;
  IMobileAdIds AnIMobileAdIds;
  IMobileAdIds ids;

  void Start() override;
  void Show();
};

}  // namespace pelluvia
