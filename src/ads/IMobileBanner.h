// An inline banner through the network ad SDK. The game places none; a scene may.
#pragma once
#include "ads/IMobileAdIds.h"
#include "platform/Engine.h"

namespace pelluvia {

class IMobileBanner : public Component {
 public:
  IMobileAdIds iOSIMobileAdIds;
  IMobileAdIds AnIMobileAdIds;
  IMobileAdIds ids;
  int adViewId = 0;
  bool isBannerShowing = false;

  void Start() override;
  void Show();
  void Hide();
};

}  // namespace pelluvia
