// The mediation ad SDK as the game uses it: initialisation, a bottom banner and interstitials. The
// SDK calls back on the main thread.
#pragma once
#include <functional>
#include <string>

#include "platform/Math.h"

namespace pelluvia {

// What the SDK says about the ad it shows (or failed to get).
struct AdInfo {
  std::string adUnitId;
  std::string creativeId;  // the ad shown; empty when none
  std::string networkName;
};
struct AdError {
  int code = 0;
  std::string message;
};

enum class BannerPosition { BottomCenter };

struct BannerEvents {
  std::function<void(const std::string& adUnitId, const AdInfo&)> loaded, clicked, revenuePaid, expanded, collapsed;
  std::function<void(const std::string& adUnitId, const AdError&)> loadFailed;
};
using InterstitialHidden = std::function<void(const std::string& adUnitId, const AdInfo&)>;

class IMediationAds {
 public:
  virtual ~IMediationAds() = default;
  virtual void OnInitialized(std::function<void()> callback) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void Initialize() = 0;
  virtual void SetDataProcessingOptions() = 0;  // an empty list
  virtual void ShowMediationDebugger() = 0;

  virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& adUnitId, Color colour) = 0;
  virtual void ShowBanner(const std::string& adUnitId) = 0;
  virtual void HideBanner(const std::string& adUnitId) = 0;
  // The handlers stay subscribed until Unsubscribe with the returned token.
  virtual int SubscribeBannerEvents(BannerEvents handlers) = 0;

  virtual void LoadInterstitial(const std::string& adUnitId) = 0;
  virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
  virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "",
                                const std::string& customData = "") = 0;
  virtual int SubscribeInterstitialHidden(InterstitialHidden handler) = 0;

  virtual void Unsubscribe(int token) = 0;
};

}  // namespace pelluvia
