/*
 * Builds the banner strip and the full-screen card out of plain UI elements and keeps them going
 * while they are up. The layer makes a strip empty and fills it through ShowAd, at first and at
 * each refresh, while an interstitial is built complete for one ad. Both views copy the ad, and
 * hand clicks, refreshes and closing back to the layer, which owns the events and links. Positions
 * are centres relative to the parent, with y growing downwards.
 */
#include "platform/ads/HouseAdViews.h"

#include <nlohmann/json.hpp>

#include "platform/DialogLook.h"
#include "platform/Widgets.h"
#include "platform/World.h"
#include "platform/ads/HouseAdLayer.h"
#include "platform/render/ScreenLayout.h"

namespace pelluvia {
namespace {

// The dialogs' look (an off-white card, the confirming button filled, the refusing one outlined),
// with the amber badge that says it is an ad.
constexpr Color kInk = DialogLook::kInk;
constexpr Color kSoftInk{0.33f, 0.38f, 0.45f, 1};
constexpr Color kCornerButton{0.88f, 0.9f, 0.92f, 1};
constexpr Color kBadge{0.98f, 0.78f, 0.3f, 1};

GameObject& Element(World& world, const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
  GameObject& o = world.CreateObject(name);
  o.transform.SetParent(parent);
  o.transform.localPosition = {centre.x, centre.y, 0};
  o.AddComponent<UiRect>().size = size;
  return o;
}

Text& Label(GameObject& o, int fontSize, Color colour, TextAlign align, bool bold = false) {
  auto& t = o.AddComponent<Text>();
  t.fontSize = fontSize;
  t.color = colour;
  t.align = align;
  t.bold = bold;
  t.shadow = false;
  return t;
}

// A corner of half the height gives round ends, and on a square a full circle, as on the 60 by 60
// close button with corner 30.
Image& Fill(GameObject& o, Color colour, float corner) {
  auto& image = o.AddComponent<Image>();
  image.color = colour;
  image.cornerRadius = corner;
  return image;
}

std::string BadgeText(const HouseAdInventory::Ad& ad, SystemLanguage language) {
  const bool ja = language == SystemLanguage::Japanese;
  if (ad.test) return ja ? "テスト" : "TEST";
  return ja ? "広告" : "Ad";
}

// The button comes back without an onClick, which the caller has to set. The caption shrinks to
// fit, since its length changes with the language.
GameObject& CardButton(World& world, const char* name, const std::string& caption, GameObject& parent, Vec2 centre,
                       bool confirming) {
  GameObject& b = Element(world, name, &parent, centre, {200, DialogLook::kButtonHeight});
  Image& face = Fill(b, DialogLook::kAccent, DialogLook::kButtonHeight / 2);
  if (!confirming) face.outline = DialogLook::kOutline;
  b.AddComponent<Button>();
  Text& label = Label(Element(world, "label", &b, {0, 0}, {200, DialogLook::kButtonHeight}),
                      static_cast<int>(DialogLook::kTextSize), confirming ? Color{1, 1, 1, 1} : DialogLook::kAccent,
                      TextAlign::Center, true);
  label.fit = TextFit::Shrink;
  label.Set(caption);
  return b;
}

}  // namespace

// The strip is returned with no ad and empty texts, which UpdateStrip takes as the sign to call
// ShowAd. It survives scene loads, so the layer has to hide it when it is not wanted.
BannerStrip& MakeBannerStrip(World& world, HouseAdLayer& layer, const std::string& placement, Color background) {
  GameObject& root = Element(world, "ad_banner", nullptr, {kCanvasWidth / 2, kCanvasHeight - kBannerHeight / 2},
                             {kCanvasWidth, kBannerHeight});
  root.GetComponent<UiRect>()->inPictures = false;
  root.GetComponent<UiRect>()->sortingOrder = kBannerSortingOrder;
  root.GetComponent<UiRect>()->blocksPointer = true;
  world.DontDestroyOnLoad(root);
  auto& strip = root.AddComponent<BannerStrip>();
  strip.layer = &layer;
  strip.placement = placement;
  strip.background = &Fill(root, background, 0);
  strip.button = &root.AddComponent<Button>();
  // The row is laid out edge to edge: the picture spans x -264 to -222, the texts -222 to 198, and
  // the badge 216 to 264.
  strip.picture = &Element(world, "ad_banner_picture", &root, {-243, 0}, {42, 42}).AddComponent<RawImage>();
  strip.picture->color = {0.3f, 0.36f, 0.42f, 1};
  strip.title = &Label(Element(world, "ad_banner_title", &root, {-12, -11}, {420, 24}), 19, {1, 1, 1, 1},
                       TextAlign::Left, true);
  strip.text = &Label(Element(world, "ad_banner_text", &root, {-12, 12}, {420, 20}), 15, {0.8f, 0.85f, 0.9f, 1},
                      TextAlign::Left);
  strip.title->fit = strip.text->fit = TextFit::Ellipsis;  // one line each, cut with "…"
  GameObject& badge = Element(world, "ad_banner_badge", &root, {240, 0}, {48, 22});
  Fill(badge, kBadge, 6);
  strip.badge = &Label(badge, 13, kInk, TextAlign::Center, true);
  return strip;
}

void BannerStrip::ShowAd(const HouseAdInventory::Ad& next, SystemLanguage language) {
  ad = next;
  shownFor = 0;
  picture->SetTexture(ad.picture);
  // Switched at every change, as a strip may go from an ad without a picture to one with it.
  picture->gameObject().SetActive(ad.picture != nullptr);
  title->Set(ad.data.title);
  text->Set(ad.data.text);
  badge->Set(BadgeText(ad, language));
  // An announcement without a link is only read; a tap on it does nothing, so it is no button.
  button->enabled = !ad.data.link_url.empty();
  const std::string unit = placement;
  HouseAdLayer* owner = layer;
  const std::string link = ad.data.link_url, id = ad.data.id;
  const bool inlineAd = inlineView;
  // The handler holds copies of this ad's values, so it has to be set anew with each ad; otherwise
  // a tap would open the previous ad's link.
  button->onClick = [owner, unit, link, id, inlineAd] { owner->OnBannerClicked(unit, id, link, inlineAd); };
}

void BannerStrip::Update() {
  shownFor += world().time().deltaTime;
  // RefreshBanner sets shownFor back to 0 even when it keeps the ad, so this fires once per
  // interval.
  if (shownFor >= kRefreshSeconds) layer->RefreshBanner(*this);
}

void BannerStrip::Inspect(nlohmann::json& snapshot) const {
  nlohmann::json shown = {{"placement", placement}, {"ad", ad.data.id}, {"title", title->text},
                          {"text", text->text},     {"badge", badge->text}, {"picture", ad.picture != nullptr}};
  // Several inline strips can be up together, so they go into an array; a banner is written as a
  // single object.
  if (inlineView) snapshot["ads"]["inline"].push_back(std::move(shown));
  else snapshot["ads"]["banner"] = std::move(shown);
}

InterstitialView& MakeInterstitial(World& world, HouseAdLayer& layer, const std::string& placement,
                                   const HouseAdInventory::Ad& ad, SystemLanguage language) {
  const bool ja = language == SystemLanguage::Japanese;
  GameObject& root = Element(world, "ad_interstitial", nullptr, {kCanvasWidth / 2, kCanvasHeight / 2},
                             {kCanvasWidth, kCanvasHeight});
  root.GetComponent<UiRect>()->inPictures = false;
  root.GetComponent<UiRect>()->sortingOrder = kInterstitialSortingOrder;
  root.GetComponent<UiRect>()->blocksPointer = true;
  world.DontDestroyOnLoad(root);
  Fill(root, {0.01f, 0.04f, 0.07f, 0.86f}, 0);
  auto& fade = root.AddComponent<CanvasGroup>();
  // Starts invisible so that the card does not flash at full strength before the tween takes over.
  fade.alpha = 0;
  world.tweens().Alpha(root, 0, 1, 0.25f, Ease::OutQuad);
  // Escape (a phone's back button) is the corner button; Enter opens nothing.
  root.AddComponent<KeyAnswers>("", "ad_close");
  auto& view = root.AddComponent<InterstitialView>();
  view.layer = &layer;
  view.placement = placement;
  view.ad = ad;

  // Without a picture the card keeps to its words.
  const float height = ad.picture ? 720 : 460, top = -height / 2;
  // With a picture the card is 720 high and top is -360; without one it is 460 and top is -230.
  // The badge, close button and bottom buttons are placed from top, so they follow the height.
  GameObject& card = Element(world, "ad_card", &root, {0, 10}, {480, height});
  card.GetComponent<UiRect>()->blocksPointer = true;
  Fill(card, DialogLook::kCard, DialogLook::kCornerRadius);
  GameObject& badge = Element(world, "ad_badge", &card, {-190, top + 35}, {64, 28});
  Fill(badge, kBadge, 8);
  Label(badge, 16, kInk, TextAlign::Center, true).Set(BadgeText(ad, language));

  // A clear way out in the corner where players look for it.
  GameObject& close = Element(world, "ad_close", &card, {200, top + 38}, {60, 60});
  // The object's name is the one given to KeyAnswers above; renaming only one of them would cut
  // Escape off from this button.
  Fill(close, kCornerButton, 30);
  close.AddComponent<Button>().onClick = [&view] { view.Close(); };
  Label(Element(world, "label", &close, {0, -2}, {60, 60}), 34, kInk, TextAlign::Center, true).Set("×");

  if (ad.picture) {
    auto& picture = Element(world, "ad_picture", &card, {0, -130}, {440, 330}).AddComponent<RawImage>();
    picture.SetTexture(ad.picture);
  }
  // The picture spans y -295 to 35, and a title 80 high centred at 75 starts right at 35. Without
  // a picture the title's centre is at -230 + 130 = -100.
  const float textTop = ad.picture ? 75 : top + 130;
  auto& title = Label(Element(world, "ad_title", &card, {0, textTop}, {430, 80}), 30, kInk, TextAlign::Center, true);
  title.Set(ad.data.title);
  auto& text = Label(Element(world, "ad_text", &card, {0, textTop + 110}, {430, 140}), 22, kSoftInk, TextAlign::Center);
  text.Set(ad.data.text);

  // The button centres lie 60 above the card's bottom edge: 360 - 60 = 300 with a picture, 230 -
  // 60 = 170 without. At x -112 and 112, two buttons 200 wide leave a gap of 24.
  const float buttons = -top - 60;
  GameObject& closeButton = CardButton(world, "ad_close_button", ja ? "閉じる" : "Close", card, {-112, buttons}, false);
  closeButton.GetComponent<Button>()->onClick = [&view] { view.Close(); };
  if (!ad.data.link_url.empty()) {
    GameObject& open = CardButton(world, "ad_open", ja ? "詳しく見る" : "Learn more", card, {112, buttons}, true);
    HouseAdLayer* owner = &layer;
    const std::string unit = placement, link = ad.data.link_url, id = ad.data.id;
    open.GetComponent<Button>()->onClick = [owner, unit, id, link] { owner->OnInterstitialClicked(unit, id, link); };
  } else {
    // With no link there is no second button, so the only one moves to the middle.
    closeButton.transform.localPosition.x = 0;
  }
  return view;
}

// Goes through the layer, which destroys the object, frees the full-screen slot and tells the
// hidden handlers.
void InterstitialView::Close() { layer->CloseInterstitial(*this); }

void InterstitialView::Inspect(nlohmann::json& snapshot) const {
  snapshot["ads"]["interstitial"] = {{"placement", placement}, {"ad", ad.data.id}, {"title", ad.data.title},
                                     {"picture", ad.picture != nullptr}, {"opens", !ad.data.link_url.empty()}};
}

}  // namespace pelluvia
