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

// The dialog ad's widgets, placed for an ad with a picture or without one.
struct DialogAdLayout {
  GameObject* card;
  GameObject* badge;
  GameObject* picture;
  GameObject* title;
  GameObject* description;
  GameObject* close;
};

void Place(GameObject* o, Vec2 centre, Vec2 size) {
  o->transform.localPosition = {centre.x, centre.y, 0};
  o->GetComponent<UiRect>()->size = size;
}

void LayOut(const DialogAdLayout& l, bool withPicture) {
  const float height = withPicture ? 660 : 380, top = -height / 2;
  Place(l.card, {0, 0}, {460, height});
  Place(l.badge, {-176, top + 36}, {76, 30});
  const float words = withPicture ? 90 : top + 112;  // the title's centre; the description below it
  Place(l.title, {0, words}, {420, 84});
  Place(l.description, {0, words + (withPicture ? 96 : 86)}, {420, 96});
  Place(l.close, {0, height / 2 - 58}, {200, DialogLook::kButtonHeight});
  // Without a picture the words are the tap target, an area that draws nothing over them.
  RawImage* image = l.picture->GetComponent<RawImage>();
  if (withPicture) {
    Place(l.picture, {0, top + 210}, {410, 300});
  } else {
    Place(l.picture, {0, words + 43}, {420, 170});
    image->color.a = 0;
  }
}

// The dialog ad: a card in the dialogs' look over the dimmed tank with the ad's picture (tap to
// open), title, description and sponsor, and a close button (Escape too). Above the banner strip,
// below an interstitial. The title shows whole, smaller or on more lines when it is long.
GameObject* MakeDialogAd(World& world) {
  const bool ja = !world.services().system || world.services().system->language() == SystemLanguage::Japanese;
  GameObject& root = UiElement(world, "DialogAd", nullptr, {270, 480}, {540, 960});
  root.GetComponent<UiRect>()->sortingOrder = kBannerSortingOrder + 50;
  DialogPanel panel = MakeDialogPanel(world, "bgImage", {460, 660}, "", "close");
  panel.root->transform.SetParent(&root);
  GameObject& card = *panel.card;

  GameObject& badge = UiElement(world, "ad_sponsored", &card, {0, 0}, {76, 30});
  auto& badgeFace = badge.AddComponent<Image>();
  badgeFace.color = {0.98f, 0.78f, 0.3f, 1};
  badgeFace.cornerRadius = 8;
  Text& sponsored = DialogText(world, "ad_sponsored_text", badge, {0, 0}, {76, 30}, "", 16, true);

  GameObject& picture = UiElement(world, "ad_image", &card, {0, 0}, {410, 300});
  auto& image = picture.AddComponent<RawImage>();
  image.color = {0.86f, 0.88f, 0.9f, 1};

  Text& title = DialogText(world, "ad_title", card, {0, 0}, {420, 84}, "", DialogLook::kTitleSize, true);
  title.fit = TextFit::Shrink;
  Text& description = DialogText(world, "ad_description", card, {0, 0}, {420, 96}, "", 22);
  description.color = {0.33f, 0.38f, 0.45f, 1};

  GameObject* top = &root;
  GameObject& close =
      CardButton(world, "close", ja ? "閉じる" : "Close", card, {0, 0}, 200, false, [top] { top->world().Destroy(top); });

  const DialogAdLayout layout{&card, &badge, &picture, &title.gameObject(), &description.gameObject(), &close};
  LayOut(layout, true);
  auto& ad = root.AddComponent<IMobileNativeAd>(panel.root);
  ad.AdTitle = &title;
  ad.AdDescription = &description;
  ad.AdSponcered = &sponsored;
  ad.AdImage = &image;
  ad.adImageUtScale = ScaleTween{};
  ad.maxTitleLen = 120;  // the longest title the maker's server publishes: every one shows whole
  ad.isUseImageEffect = true;
  ad.isUseTextEffect = true;
  ad.initDelaySec = 0.3f;  // the scene settles first
  ad.onShown = [layout](const NativeAd& shown) { LayOut(layout, shown.picture != nullptr); };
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
