// The mediation ad SDK as the game uses it: initialisation, a bottom banner and interstitials.
#pragma once
#include <functional>
#include <string>

namespace pelluvia {

class IMediationAds {
 public:
  virtual ~IMediationAds() = default;
  virtual void OnInitialized(std::function<void()> callback) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  virtual void SetDataProcessingOptions() = 0;  // an empty list
  virtual void ShowMediationDebugger() = 0;
  virtual void ShowBanner(const std::string& unitId) = 0;
  virtual void HideBanner() = 0;
  virtual void LoadInterstitial(const std::string& unitId) = 0;
  virtual bool IsInterstitialReady(const std::string& unitId) = 0;
  virtual void ShowInterstitial(const std::string& unitId) = 0;
};

}  // namespace pelluvia
