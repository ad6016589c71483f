// The one place the game asks for ads. When the main scene starts it fetches the ad-type record
// from the maker's server, then creates the banner adapter (which shows the bottom banner) and the
// interstitial adapter; afterwards it shows or hides the banner, shows an interstitial after a
// count of requests and a delay, and puts up a dialog ad with a given chance.
#pragma once
#include <functional>
#include <vector>

#include "ads/MaxBanner.h"
#include "ads/MaxInterstitial.h"
#include "platform/Engine.h"
#include "platform/http/HttpClient.h"
#include "rules/JsonRecords.h"

namespace pelluvia {

class AdManager : public Component {
 public:
  Template maxBannerPrefab;
  Template maxInstPrefab;
  std::vector<GameObject*> imobileNativeAdObjList;
  Template initNativeAdPrefab;
  AdTypeData adTypeData;
  int interstitialShowCount = 0;
  bool initEnd = false;
  MaxInterstitial* maxInst = nullptr;
  MaxBanner* maxBanner = nullptr;

  void Start() override;
  // Delivers the server's record, or the default one when the reply cannot be used.
  Routine GetJson(std::function<void(AdTypeData)> callback);
  static bool IsJson(const http::Response& input);
  void InitBanner();
  void InitInst();
  void ShowBanner();
  void HideBanner();
  void ShowInst(int perCount, float delay);
  void ShowDilaogAd(int per);
  void SetNativeAd();
  void Inspect(nlohmann::json& snapshot) const override;
  // Interstitial asks answered so far: an ad shown, or none to show. The loading overlay waits for
  // the next answer rather than a fixed time.
  int interstitialAsksAnswered() const { return interstitialAsksAnswered_; }

 private:
  int interstitialAsksAnswered_ = 0;
};

}  // namespace pelluvia
