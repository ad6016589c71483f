/*
 * Start opens the inline view and keeps the id the SDK returns. Show and Hide then switch the
 * visibility of that same view, so neither asks for a new ad.
 */
#include "ads/IMobileBanner.h"

namespace pelluvia {

void IMobileBanner::Start() {
  ids = AnIMobileAdIds;
  INetworkAds* ads = StartIMobileSpot(world(), ids, false);
  if (!ads) return;
  adViewId = ads->ShowInlineAd(ids.spotId, InlineAdType::Banner, HorizontalAlign::Center, VerticalAlign::Bottom, false);
  isBannerShowing = true;
}

void IMobileBanner::Show() {
  if (INetworkAds* ads = world().services().networkAds) ads->SetViewVisibility(adViewId, true);
  isBannerShowing = true;
}

void IMobileBanner::Hide() {
  if (!isBannerShowing) return;
  if (INetworkAds* ads = world().services().networkAds) ads->SetViewVisibility(adViewId, false);
  isBannerShowing = false;
}

}  // namespace pelluvia
