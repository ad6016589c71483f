#include "ads/AdManager.h"

namespace pelluvia {

namespace {
constexpr const char* kInterstitialUnit = "interstitial-test";
}

void AdManager::ShowDilaogAd(int percent) { world().Emit("ad", {{"what", "dialog_ad"}, {"percent", percent}}); }

void AdManager::ShowInst(int type, int delay) {
  IMediationAds* ads = world().services().ads;
  world().Emit("ad", {{"what", "inst_request"}, {"type", type}, {"delay", delay}});
  if (ads && ads->IsInterstitialReady(kInterstitialUnit)) ads->ShowInterstitial(kInterstitialUnit);
}

void AdManager::HideBanner() {
  if (IMediationAds* ads = world().services().ads) ads->HideBanner();
}

}  // namespace pelluvia
