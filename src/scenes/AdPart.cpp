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
constexpr Color kCard{0.96f, 0.97f, 0.98f, 1};
constexpr Color kInk{0.12f, 0.16f, 0.21f, 1};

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

Text& CardText(World& world, const char* name, GameObject& parent, Vec2 centre, Vec2 size, int fontSize, Color colour,
               bool bold) {
  auto& t = UiElement(world, name, &parent, centre, size).AddComponent<Text>();
  t.fontSize = fontSize;
  t.color = colour;
  t.bold = bold;
  t.shadow = false;
  return t;
}

// The dialog ad: a card over the dimmed tank with the ad's picture (tap to open), title,
// description and sponsor, and a close button. Above the banner strip, below an interstitial.
GameObject* MakeDialogAd(World& world) {
  const bool ja = !world.services().system || world.services().system->language() == SystemLanguage::Japanese;
  GameObject& root = UiElement(world, "DialogAd", nullptr, {270, 480}, {540, 960});
  root.GetComponent<UiRect>()->sortingOrder = kBannerSortingOrder + 50;

  GameObject& back = UiElement(world, "bgImage", &root, {0, 0}, {540, 960});
  back.GetComponent<UiRect>()->blocksPointer = true;
  back.AddComponent<Image>().color = {0, 0.02f, 0.05f, 0.55f};
  back.AddComponent<Panel>();
  back.AddComponent<KeyAnswers>("", "close");  // Escape closes it; Enter opens nothing

  GameObject& card = UiElement(world, "ad_card", &back, {0, 0}, {460, 640});
  card.GetComponent<UiRect>()->blocksPointer = true;
  auto& face = card.AddComponent<Image>();
  face.color = kCard;
  face.cornerRadius = 24;

  GameObject& badge = UiElement(world, "ad_sponsored", &card, {-176, -284}, {76, 30});
  auto& badgeFace = badge.AddComponent<Image>();
  badgeFace.color = {0.98f, 0.78f, 0.3f, 1};
  badgeFace.cornerRadius = 8;
  Text& sponsored = CardText(world, "ad_sponsored_text", badge, {0, 0}, {76, 30}, 16, kInk, true);

  GameObject& picture = UiElement(world, "ad_image", &card, {0, -110}, {410, 300});
  auto& image = picture.AddComponent<RawImage>();
  image.color = {0.82f, 0.88f, 0.93f, 1};

  Text& title = CardText(world, "ad_title", card, {0, 82}, {420, 52}, 30, kInk, true);
  Text& description = CardText(world, "ad_description", card, {0, 160}, {420, 96}, 22, {0.33f, 0.38f, 0.45f, 1}, false);

  GameObject* panel = &root;
  CardButton(world, "close", ja ? "閉じる" : "Close", card, {0, 262}, {0.86f, 0.89f, 0.92f, 1},
             [panel] { panel->world().Destroy(panel); })
      .GetComponentInChildren<Text>()
      ->color = kInk;

  auto& ad = root.AddComponent<IMobileNativeAd>(&back);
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
