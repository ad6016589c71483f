/*
 * Creates the banner under the Android id, subscribes to its events and shows it, all from Start.
 * The subscription id is kept so that OnDestroy can give it back, with 0 meaning that none is
 * held. Show and Hide share isBannerShowing, which records the last request made here and not what
 * the SDK has on screen.
 */
#include "ads/MaxBanner.h"

namespace pelluvia {

void MaxBanner::Start() {
  adId = anAdId;  // this is the Android build
  CreateBanner();
}

void MaxBanner::OnDestroy() {
  if (subscription_ && sdk()) sdk()->Unsubscribe(subscription_);
  subscription_ = 0;
}

void MaxBanner::CreateBanner() {
  IMediationAds* ads = sdk();
  if (!ads) return;
  ads->CreateBanner(adId, BannerPosition::BottomCenter);
  ads->SetBannerBackgroundColor(adId, {0, 0, 0, 1});
  // The handlers reach this adapter only while it lives.
  ComponentRef<MaxBanner> self(this);
  // Each handler looks the component up again through self, so an event that arrives after its
  // destruction is dropped.
  BannerEvents events;
  events.loaded = [self](const std::string& id, const AdInfo& info) {
    if (auto* b = self.Get()) b->OnBannerAdLoadedEvent(id, info);
  };
  events.loadFailed = [self](const std::string& id, const AdError& error) {
    if (auto* b = self.Get()) b->OnBannerAdLoadFailedEvent(id, error);
  };
  events.clicked = [self](const std::string& id, const AdInfo& info) {
    if (auto* b = self.Get()) b->OnBannerAdClickedEvent(id, info);
  };
  events.revenuePaid = [self](const std::string& id, const AdInfo& info) {
    if (auto* b = self.Get()) b->OnBannerAdRevenuePaidEvent(id, info);
  };
  events.expanded = [self](const std::string& id, const AdInfo& info) {
    if (auto* b = self.Get()) b->OnBannerAdExpandedEvent(id, info);
  };
  events.collapsed = [self](const std::string& id, const AdInfo& info) {
    if (auto* b = self.Get()) b->OnBannerAdCollapsedEvent(id, info);
  };
  subscription_ = ads->SubscribeBannerEvents(std::move(events));
  Show();
}

void MaxBanner::Show() {
  if (IMediationAds* ads = sdk()) ads->ShowBanner(adId);
  isBannerShowing = true;
}

void MaxBanner::Hide() {
  // A second Hide in a row, or one before anything was shown, ends here without reaching the SDK.
  if (!isBannerShowing) return;
  if (IMediationAds* ads = sdk()) ads->HideBanner(adId);
  isBannerShowing = false;
}

}  // namespace pelluvia
