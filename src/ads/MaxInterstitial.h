// Interstitials through the mediation ad SDK: one starts loading when the object starts, and the
// next as soon as a shown one has been closed.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class MaxInterstitial : public Component {
 public:
  std::string iOSAdId;
  std::string anAdId;
  std::string adId;

  void Start() override;
  void OnDestroy() override;
  void InitializeInterstitialAds();
  void RequestInterstitial();
  // Shows a loaded interstitial; one still loading is skipped, not queued.
  void Show();
  void OnInterstitialHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);

 private:
  IMediationAds* sdk() const { return world().services().ads; }
  int subscription_ = 0;
};

}  // namespace pelluvia
