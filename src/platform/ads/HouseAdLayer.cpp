/*
 * Answers the calls of both ad SDKs with house ads and puts them on screen through the banner
 * strip and the interstitial view. Calls record their state under a unit id, spot id or handle;
 * work that needs the list waits in WhenReady, then usually in later_ until the ticker's next
 * Tick. Views are kept by object serial and looked up at each use, so a destroyed one counts as
 * none. Attach has to come first, since it drops earlier callbacks, subscriptions and requests.
 */
#include "platform/ads/HouseAdLayer.h"

#include <nlohmann/json.hpp>

#include "platform/Toasts.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace pelluvia {

HouseAdLayer::HouseAdLayer(IEventSink* events, SystemLanguage language, bool dev)
    : events_(events), language_(language), dev_(dev) {}

void HouseAdLayer::Attach(World& world, std::string houseAdsUrl) {
  Detach();
  world_ = &world;
  inventory_.Reset(std::move(houseAdsUrl), world.services().http, dev_, language_);
  GameObject& o = world.CreateObject("HouseAdLayer");
  world.DontDestroyOnLoad(o);
  o.AddComponent<HouseAdTicker>().layer = this;
}

// nextToken_ and nextView_ are not reset, so a token or handle kept from an earlier launch cannot
// match one given out in the next.
void HouseAdLayer::Detach() {
  world_ = nullptr;
  inventory_.Reset("", nullptr, false, language_);
  onInitialized_ = nullptr;
  banners_.clear();
  interstitials_.clear();
  spots_.clear();
  inline_.clear();
  bannerHandlers_.clear();
  hiddenHandlers_.clear();
  nativeRequests_.clear();
  nativeLinks_.clear();
  later_.clear();
  interstitialView_ = 0;
}

// The "what" key is written last, so a caller's own field of that name would be lost. Without an
// event sink nothing is sent.
void HouseAdLayer::Report(const char* what, nlohmann::json fields) {
  if (!events_) return;
  fields["what"] = what;
  events_->Emit("ad", std::move(fields));
}

void HouseAdLayer::SetSdkKey(const std::string&) { Report("sdk_key"); }

// The callback runs inside this call without waiting for the list, so it has to be set through
// OnInitialized beforehand.
void HouseAdLayer::Initialize() {
  Report("sdk_init");
  inventory_.WhenReady([] {});  // the list is asked for now, so the first banner need not wait
  if (onInitialized_) onInitialized_();
}

void HouseAdLayer::ShowMediationDebugger() {
  Report("mediation_debugger");
  // What the layer has to show, said once the list is in: the development build's debug screen.
  inventory_.WhenReady([this] {
    Toasts* toasts = world_ ? world_->services().toasts : nullptr;
    if (!toasts) return;
    const size_t n = inventory_.ads().size();
    const bool test = n > 0 && inventory_.ads().front().test;
    const bool ja = language_ == SystemLanguage::Japanese;
    toasts->Post(test ? (ja ? "広告: ハウス広告がないため、テスト広告を表示します" : "Ads: no house ads published; showing test ads")
                      : (ja ? "広告: ハウス広告 " + std::to_string(n) + " 件" : "Ads: " + std::to_string(n) + " house ads"));
  });
}

BannerStrip* HouseAdLayer::StripOf(long long serial) const {
  GameObject* o = serial && world_ ? world_->FindBySerial(serial) : nullptr;
  return o && !o->destroyed() ? o->GetComponent<BannerStrip>() : nullptr;
}

// Returns the serial the caller must store as its view. Hiding only deactivates the strip and
// gives the same serial back, so the next show brings back the same strip with its ad.
long long HouseAdLayer::UpdateStrip(const std::string& placement, bool visible, long long view, Color background,
                                    bool inlineView) {
  BannerStrip* strip = StripOf(view);
  // No house ad, no strip: an empty list leaves no trace on screen.
  visible = visible && world_ && inventory_.ready() && !inventory_.ads().empty();
  if (!visible) {
    if (strip) strip->gameObject().SetActive(false);
    return view;
  }
  if (!strip) {
    strip = &MakeBannerStrip(*world_, *this, placement, background);
    // Must be set before ShowAd below, which copies it into the click handler.
    strip->inlineView = inlineView;
  }
  strip->background->color = background;
  // An empty title marks a strip that has had no ad yet. Next cannot be null here, because an
  // empty list has already returned above.
  if (strip->ad.data.title.empty()) {
    const HouseAdInventory::Ad* first = inventory_.Next();
    strip->adIndex = inventory_.IndexOf(first);
    strip->ShowAd(*first, language_);
  }
  strip->gameObject().SetActive(true);
  return strip->gameObject().serial();
}

void HouseAdLayer::UpdateBanner(const std::string& adUnitId) {
  Banner& b = banners_[adUnitId];
  b.view = UpdateStrip(adUnitId, b.showing, b.view, b.background, false);
}

// Gives the outcome once per unit in a launch: told stays set, so creating the unit again brings
// no second answer.
void HouseAdLayer::TellBannerHandlers(const std::string& adUnitId, Banner& banner) {
  if (banner.told) return;
  banner.told = true;
  const BannerStrip* strip = StripOf(banner.view);
  if (inventory_.ads().empty()) {
    Report("banner_load_failed", {{"unit", adUnitId}});
    const AdError error{204, "no house ads"};
    for (auto [token, handlers] : bannerHandlers_)
      if (handlers.loadFailed) handlers.loadFailed(adUnitId, error);
    return;
  }
  // A banner that has loaded but was not asked to show has no strip, so its ad id goes out empty.
  const AdInfo info{adUnitId, strip ? strip->ad.data.id : "", "house"};
  Report("banner_loaded", {{"unit", adUnitId}, {"ad", info.creativeId}});
  for (auto [token, handlers] : bannerHandlers_)
    if (handlers.loaded) handlers.loaded(adUnitId, info);
}

// Creating a unit twice keeps its state, as try_emplace leaves an existing entry alone. Even with
// the list in, the answer waits for a Tick, so the caller can still subscribe or call ShowBanner
// first. The strip is updated before the handlers are told, because they are given its ad id.
void HouseAdLayer::CreateBanner(const std::string& adUnitId, BannerPosition) {
  banners_.try_emplace(adUnitId);
  Report("banner_create", {{"unit", adUnitId}, {"position", "bottom_center"}});
  inventory_.WhenReady([this, adUnitId] {
    Later([this, adUnitId] {
      UpdateBanner(adUnitId);
      TellBannerHandlers(adUnitId, banners_[adUnitId]);
    });
  });
}

void HouseAdLayer::SetBannerBackgroundColor(const std::string& adUnitId, Color c) {
  banners_[adUnitId].background = c;
  Report("banner_background", {{"unit", adUnitId}, {"colour", {c.r, c.g, c.b, c.a}}});
  if (BannerStrip* strip = StripOf(banners_[adUnitId].view)) strip->background->color = c;
}

// While the list is on its way only the showing flag is kept; the work queued by CreateBanner
// reads it and puts the strip up.
void HouseAdLayer::ShowBanner(const std::string& adUnitId) {
  banners_[adUnitId].showing = true;
  Report("banner_show", {{"unit", adUnitId}});
  UpdateBanner(adUnitId);
}

void HouseAdLayer::HideBanner(const std::string& adUnitId) {
  banners_[adUnitId].showing = false;
  Report("banner_hide", {{"unit", adUnitId}});
  UpdateBanner(adUnitId);
}

// Both kinds of subscription draw tokens from one counter, so a token is in only one of the maps
// and Unsubscribe can erase from both.
int HouseAdLayer::SubscribeBannerEvents(BannerEvents handlers) {
  bannerHandlers_[nextToken_] = std::move(handlers);
  return nextToken_++;
}

void HouseAdLayer::RefreshBanner(BannerStrip& strip) {
  // Reset before the early return, or a strip with a single ad would ask for a refresh on every
  // update once its time was up.
  strip.shownFor = 0;
  if (inventory_.ads().size() < 2) return;  // one ad stays as it is
  // The strip counts on from its own index and At wraps it: with 3 ads, index 2 becomes 3 and
  // shows the first ad again.
  strip.ShowAd(*inventory_.At(++strip.adIndex), language_);
  Report(strip.inlineView ? "inline_refresh" : "banner_loaded", {{"unit", strip.placement}, {"ad", strip.ad.data.id}});
  if (strip.inlineView) return;
  const AdInfo info{strip.placement, strip.ad.data.id, "house"};
  for (auto [token, handlers] : bannerHandlers_)
    if (handlers.loaded) handlers.loaded(strip.placement, info);
}

void HouseAdLayer::OnBannerClicked(const std::string& placement, const std::string& adId, const std::string& link,
                                   bool inlineView) {
  Report(inlineView ? "inline_click" : "banner_click", {{"unit", placement}, {"ad", adId}});
  if (!inlineView) {
    const AdInfo info{placement, adId, "house"};
    for (auto [token, handlers] : bannerHandlers_)
      if (handlers.clicked) handlers.clicked(placement, info);
  }
  OpenLink(link);
}

// Readiness is withdrawn at once, so an ad loaded earlier for this unit cannot be shown while the
// new one is awaited. With no house ad the unit stays not ready.
void HouseAdLayer::LoadInterstitial(const std::string& adUnitId) {
  interstitials_[adUnitId].ready = false;
  Report("interstitial_load", {{"unit", adUnitId}});
  inventory_.WhenReady([this, adUnitId] {
    Later([this, adUnitId] {
      Interstitial& i = interstitials_[adUnitId];
      const HouseAdInventory::Ad* ad = inventory_.Next();
      if (!ad) {
        Report("interstitial_load_failed", {{"unit", adUnitId}});
        return;
      }
      i.ad = *ad;
      i.ready = true;
      Report("interstitial_ready", {{"unit", adUnitId}, {"ad", ad->data.id}});
    });
  });
}

// Uses find so that asking adds no entry: CloseInterstitial takes an entry in interstitials_ as
// the sign of a mediation unit.
bool HouseAdLayer::IsInterstitialReady(const std::string& adUnitId) {
  auto it = interstitials_.find(adUnitId);
  return it != interstitials_.end() && it->second.ready;
}

// Mediation interstitials and network full-screen ads share interstitialView_, so either kind
// keeps the other from opening while it is up.
bool HouseAdLayer::ShowFullScreen(const std::string& placement, const HouseAdInventory::Ad& ad) {
  GameObject* up = interstitialView_ && world_ ? world_->FindBySerial(interstitialView_) : nullptr;
  if (!world_ || (up && !up->destroyed())) return false;
  interstitialView_ = MakeInterstitial(*world_, *this, placement, ad, language_).gameObject().serial();
  return true;
}

void HouseAdLayer::ShowInterstitial(const std::string& adUnitId, const std::string&, const std::string&) {
  auto it = interstitials_.find(adUnitId);
  // The view is made last, only for a loaded ad. If another full-screen ad is up, ready stays true
  // and the same ad can be tried again.
  if (it == interstitials_.end() || !it->second.ready || !ShowFullScreen(adUnitId, it->second.ad)) {
    Report("interstitial_show_failed", {{"unit", adUnitId}});
    return;
  }
  it->second.ready = false;  // shown once; the next one is loaded after it closes
  Report("interstitial_show", {{"unit", adUnitId}, {"ad", it->second.ad.data.id}});
}

int HouseAdLayer::SubscribeInterstitialHidden(InterstitialHidden handler) {
  hiddenHandlers_[nextToken_] = std::move(handler);
  return nextToken_++;
}

void HouseAdLayer::Unsubscribe(int token) {
  bannerHandlers_.erase(token);
  hiddenHandlers_.erase(token);
}

void HouseAdLayer::OnInterstitialClicked(const std::string& placement, const std::string& adId,
                                         const std::string& link) {
  Report("interstitial_click", {{"unit", placement}, {"ad", adId}});
  OpenLink(link);
  if (GameObject* o = world_ ? world_->FindBySerial(interstitialView_) : nullptr)
    if (auto* view = o->GetComponent<InterstitialView>()) CloseInterstitial(*view);
}

void HouseAdLayer::CloseInterstitial(InterstitialView& view) {
  if (view.gameObject().destroyed()) return;  // Escape and a click in the same frame
  world_->Destroy(&view.gameObject());
  // Cleared before the handlers run, so that one of them can put up another full-screen ad.
  interstitialView_ = 0;
  const std::string placement = view.placement;
  Report("interstitial_hidden", {{"unit", placement}, {"ad", view.ad.data.id}});
  if (!interstitials_.count(placement)) return;  // a network full-screen ad has no such event
  const AdInfo info{placement, view.ad.data.id, "house"};
  auto handlers = hiddenHandlers_;  // a handler may subscribe or unsubscribe
  for (auto& [token, handler] : handlers)
    if (handler) handler(placement, info);
}

void HouseAdLayer::OpenLink(const std::string& link) {
  ISystem* system = world_ ? world_->services().system : nullptr;
  if (system && !link.empty()) system->OpenURL(link);
}

void HouseAdLayer::RegisterInlineSpot(const std::string& partnerId, const std::string& mediaId,
                                      const std::string& spotId) {
  spots_[spotId] = "inline";
  Report("spot_register", {{"spot", spotId}, {"kind", "inline"}, {"partner", partnerId}, {"media", mediaId}});
}

void HouseAdLayer::RegisterFullScreenSpot(const std::string& partnerId, const std::string& mediaId,
                                          const std::string& spotId) {
  spots_[spotId] = "full_screen";
  Report("spot_register", {{"spot", spotId}, {"kind", "full_screen"}, {"partner", partnerId}, {"media", mediaId}});
}

void HouseAdLayer::StartSpot(const std::string& spotId) {
  Report("spot_start", {{"spot", spotId}});
  inventory_.WhenReady([] {});
}

// The handle is returned before a strip exists. If SetViewVisibility hides it before the deferred
// update runs, no strip is made.
int HouseAdLayer::ShowInlineAd(const std::string& spotId, InlineAdType, HorizontalAlign, VerticalAlign, bool) {
  const int handle = nextView_++;
  inline_[handle] = {spotId, true, 0};
  Report("inline_show", {{"spot", spotId}, {"view", handle}});
  inventory_.WhenReady([this, handle] { Later([this, handle] { UpdateInline(handle); }); });
  return handle;
}

void HouseAdLayer::UpdateInline(int handle) {
  auto it = inline_.find(handle);
  if (it == inline_.end()) return;
  it->second.view = UpdateStrip(it->second.spot, it->second.visible, it->second.view, {0, 0, 0, 1}, true);
}

void HouseAdLayer::SetViewVisibility(int adViewId, bool visible) {
  auto it = inline_.find(adViewId);
  if (it == inline_.end()) return;
  it->second.visible = visible;
  Report("inline_visibility", {{"spot", it->second.spot}, {"view", adViewId}, {"visible", visible}});
  UpdateInline(adViewId);
}

void HouseAdLayer::ShowFullScreenAd(const std::string& spotId) {
  // These ads have no load step: a list that is not in yet is a failure at once, not a wait.
  const HouseAdInventory::Ad* ad = inventory_.ready() ? inventory_.Next() : nullptr;
  if (!ad || !ShowFullScreen(spotId, *ad)) {
    Report("fullscreen_show_failed", {{"spot", spotId}});
    return;
  }
  Report("fullscreen_show", {{"spot", spotId}, {"ad", ad->data.id}});
}

void HouseAdLayer::GetNativeAdData(const std::string& spotId, GameObject& receiver,
                                   std::function<void(std::vector<NativeAd>)> callback) {
  Report("native_request", {{"spot", spotId}});
  // Kept by serial, since the receiver may be destroyed before the list arrives and a pointer to
  // it would then dangle.
  nativeRequests_.push_back({spotId, receiver.serial(), std::move(callback)});
  inventory_.WhenReady([] {});
}

void HouseAdLayer::DeliverNative() {
  if (!inventory_.ready() || nativeRequests_.empty()) return;
  // Moved out first, because a callback may ask for more native ads, and adding to the vector
  // being walked would invalidate the loop. Such requests wait for the next Tick.
  auto requests = std::move(nativeRequests_);
  nativeRequests_.clear();
  for (NativeRequest& r : requests) {
    GameObject* receiver = world_ ? world_->FindBySerial(r.receiver) : nullptr;
    if (!receiver || receiver->destroyed()) continue;  // its scene is gone
    std::vector<NativeAd> list;
    if (const HouseAdInventory::Ad* ad = inventory_.Next()) {
      // Entries stay until Detach, so the size plus one is a new number each time: native-1, then
      // native-2, even for the same house ad.
      const std::string handle = "native-" + std::to_string(nativeLinks_.size() + 1);
      nativeLinks_[handle] = ad->data.link_url;
      list.push_back({handle, ad->data.title, ad->data.text, ad->test ? "TEST" : "PR", ad->picture,
                      !ad->data.link_url.empty()});
      Report("native_loaded", {{"spot", r.spot}, {"ad", ad->data.id}});
    } else {
      Report("native_loaded", {{"spot", r.spot}, {"ad", nullptr}});
    }
    r.callback(std::move(list));
  }
}

void HouseAdLayer::SetClickListener(const NativeAd& ad, GameObject& target) {
  auto it = nativeLinks_.find(ad.adId);
  if (it == nativeLinks_.end() || it->second.empty()) return;  // nothing to open: not a button
  Button* button = target.GetComponent<Button>();
  if (!button) button = &target.AddComponent<Button>();
  const std::string link = it->second, handle = ad.adId;
  button->onClick = [this, link, handle] {
    Report("native_click", {{"ad", handle}});
    OpenLink(link);
  };
}

// later_ is emptied before the loop, so work queued by running work waits for the next Tick.
// Native requests come last, so those made by that work are served in this Tick if the list is in.
void HouseAdLayer::Tick() {
  auto work = std::move(later_);
  later_.clear();
  for (auto& w : work) w();
  DeliverNative();
}

}  // namespace pelluvia
