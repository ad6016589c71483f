// The ad coordinator as the main state machine asks of it. First cut: requests go straight to the
// mediation SDK; the ad-type record and the network adapters come with the advertising work.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class AdManager : public Component {
 public:
  void ShowDilaogAd(int percent);
  void ShowInst(int type, int delay);
  void HideBanner();
};

}  // namespace pelluvia
