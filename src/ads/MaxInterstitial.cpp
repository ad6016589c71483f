/*
 * Keeps the load and show cycle going: Start subscribes to the hidden event and requests the first
 * ad, and each close leads back to RequestInterstitial.
 */
#include "ads/MaxInterstitial.h"

namespace pelluvia {

void MaxInterstitial::Start() {
  adId = anAdId;
  InitializeInterstitialAds();
}

void MaxInterstitial::OnDestroy() {
  if (subscription_ && sdk()) sdk()->Unsubscribe(subscription_);
  subscription_ = 0;
}

void MaxInterstitial::InitializeInterstitialAds() {
  IMediationAds* ads = sdk();
  if (!ads) return;
  ComponentRef<MaxInterstitial> self(this);
  // Subscribed before the first load is requested, so the handler is in place by the time an ad
  // can be shown and closed.
  subscription_ = ads->SubscribeInterstitialHidden([self](const std::string& id, const AdInfo& info) {
    if (auto* m = self.Get()) m->OnInterstitialHiddenEvent(id, info);
  });
  RequestInterstitial();
}

void MaxInterstitial::RequestInterstitial() {
  if (IMediationAds* ads = sdk()) ads->LoadInterstitial(adId);
}

void MaxInterstitial::Show() {
  IMediationAds* ads = sdk();
  if (ads && ads->IsInterstitialReady(adId)) ads->ShowInterstitial(adId);
}

void MaxInterstitial::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) { RequestInterstitial(); }

}  // namespace pelluvia
