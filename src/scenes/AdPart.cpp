// The ads of the main scene: the coordinator and its templates (the banner and interstitial
// adapters with the deployment's ad unit ids, and the dialog ad: a native ad card over the dimmed
// tank, hidden until its ad arrives).
#include "ads/AdManager.h"
#include "ads/IMobileNativeAd.h"
#include "app/Define.h"
#include "platform/ads/HouseAdViews.h"
#include "scenes/SceneParts.h"
#include "ui/UiElement.h"

namespace pelluvia {

namespace {
GameObject* MakeMaxBanner(World& world) {
  GameObject& o = world.CreateObject("MaxBanner");
  auto& banner = o.AddComponent<MaxBanner>();
  banner.iOSAdId = Define::Instance().MAX_BANNER_AD_ID;
  banner.anAdId = Define::Instance().MAX_BANNER_AD_ID;
  return &o;
}

GameObject* MakeMaxInterstitial(World& world) {
  GameObject& o = world.CreateObject("MaxInterstitial");
  auto& inst = o.AddComponent<MaxInterstitial>();
  inst.iOSAdId = Define::Instance().MAX_INTERSTITIAL_AD_ID;
  inst.anAdId = Define::Instance().MAX_INTERSTITIAL_AD_ID;
  return &o;
}

// The dialog ad: a card in the dialogs' look over the dimmed tank with the ad's picture (tap to
// open), title, description and sponsor, and a close button (Escape too). Above the banner strip,
// below an interstitial.
GameObject* MakeDialogAd(World& world) {
  const bool ja = !world.services().system || world.services().system->language() == SystemLanguage::Japanese;
  GameObject& root = UiElement(world, "DialogAd", nullptr, {270, 480}, {540, 960});
  root.GetComponent<UiRect>()->sortingOrder = kBannerSortingOrder + 50;
  DialogPanel panel = MakeDialogPanel(world, "bgImage", {460, 640}, "", "close");
  panel.root->transform.SetParent(&root);
  GameObject& card = *panel.card;

  GameObject& badge = UiElement(world, "ad_sponsored", &card, {-176, -284}, {76, 30});
  auto& badgeFace = badge.AddComponent<Image>();
  badgeFace.color = {0.98f, 0.78f, 0.3f, 1};
  badgeFace.cornerRadius = 8;
  Text& sponsored = DialogText(world, "ad_sponsored_text", badge, {0, 0}, {76, 30}, "", 16, true);

  GameObject& picture = UiElement(world, "ad_image", &card, {0, -110}, {410, 300});
  auto& image = picture.AddComponent<RawImage>();
  image.color = {0.86f, 0.88f, 0.9f, 1};

  Text& title = DialogText(world, "ad_title", card, {0, 82}, {420, 52}, "", DialogLook::kTitleSize, true);
  title.fit = TextFit::Ellipsis;
  Text& description = DialogText(world, "ad_description", card, {0, 160}, {420, 96}, "", 22);
  description.color = {0.33f, 0.38f, 0.45f, 1};

  GameObject* top = &root;
  CardButton(world, "close", ja ? "閉じる" : "Close", card, {0, 262}, 200, false, [top] { top->world().Destroy(top); });

  auto& ad = root.AddComponent<IMobileNativeAd>(panel.root);
  ad.AdTitle = &title;
  ad.AdDescription = &description;
  ad.AdSponcered = &sponsored;
  ad.AdImage = &image;
  ad.adImageUtScale = ScaleTween{};
  ad.maxTitleLen = 16;
  ad.isUseImageEffect = true;
  ad.isUseTextEffect = true;
  ad.initDelaySec = 0.3f;  // the scene settles first
  ad.iOSIMobileAdIds.spotId = Define::Instance().IMOBILE_NATIVE_SPOT_ID;
  ad.AnIMobileAdIds.spotId = Define::Instance().IMOBILE_NATIVE_SPOT_ID;
  return &root;
}
}  // namespace

void BuildAds(World& world, SceneRefs& /*refs*/) {
  auto& ads = world.CreateObject("AdManager").AddComponent<AdManager>();
  ads.maxBannerPrefab = MakeMaxBanner;
  ads.maxInstPrefab = MakeMaxInterstitial;
  ads.initNativeAdPrefab = MakeDialogAd;
}

}  // namespace pelluvia
