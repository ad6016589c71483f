// The bottom banner through the mediation ad SDK: created and shown when its object starts.
#pragma once
#include "platform/Engine.h"

namespace pelluvia {

class MaxBanner : public Component {
 public:
  std::string iOSAdId;
  std::string anAdId;
  std::string adId;  // the one in use; empty until start-up
  bool isBannerShowing = false;

  void Start() override;
  void OnDestroy() override;
  void CreateBanner();
  void Show();
  void Hide();

  void OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {}
  void OnBannerAdLoadFailedEvent(const std::string&, const AdError&) {}
  void OnBannerAdClickedEvent(const std::string&, const AdInfo&) {}
  void OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&) {}
  void OnBannerAdExpandedEvent(const std::string&, const AdInfo&) {}
  void OnBannerAdCollapsedEvent(const std::string&, const AdInfo&) {}

 private:
  IMediationAds* sdk() const { return world().services().ads; }
  int subscription_ = 0;
};

}  // namespace pelluvia
