// Our own ad layer behind the two ad SDK interfaces, on the desktop and headless alike. It serves
// house ads (see HouseAdInventory): a banner strip, interstitials with a close button, native ad
// data the game lays out. Without house ads it shows nothing at all. Each call is reported as an
// "ad" event with what it was and the placement and ad it concerns.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/MediationAds.h"
#include "platform/NetworkAds.h"
#include "platform/ads/HouseAdInventory.h"
#include "platform/ads/HouseAdViews.h"

namespace pelluvia {

class World;

class HouseAdLayer : public IMediationAds, public INetworkAds {
 public:
  HouseAdLayer(IEventSink* events, SystemLanguage language, bool dev);

  // A launch in `world`: both SDKs start over, nothing created or subscribed. `houseAdsUrl` is
  // where the list comes from (empty: nowhere).
  void Attach(World& world, std::string houseAdsUrl);
  // The launch ended; its world is gone.
  void Detach();
  const HouseAdInventory& inventory() const { return inventory_; }

  // Mediation SDK
  void OnInitialized(std::function<void()> callback) override { onInitialized_ = std::move(callback); }
  void SetSdkKey(const std::string& key) override;
  void Initialize() override;
  void SetDataProcessingOptions() override { Report("data_processing_options"); }
  void ShowMediationDebugger() override;
  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, Color colour) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  int SubscribeBannerEvents(BannerEvents handlers) override;
  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) override;
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement, const std::string& customData) override;
  int SubscribeInterstitialHidden(InterstitialHidden handler) override;
  void Unsubscribe(int token) override;

  // Network SDK
  void RegisterInlineSpot(const std::string& partnerId, const std::string& mediaId, const std::string& spotId) override;
  void RegisterFullScreenSpot(const std::string& partnerId, const std::string& mediaId,
                              const std::string& spotId) override;
  void StartSpot(const std::string& spotId) override;
  int ShowInlineAd(const std::string& spotId, InlineAdType type, HorizontalAlign h, VerticalAlign v,
                   bool adjustSize) override;
  void SetViewVisibility(int adViewId, bool visible) override;
  void ShowFullScreenAd(const std::string& spotId) override;
  void GetNativeAdData(const std::string& spotId, GameObject& receiver,
                       std::function<void(std::vector<NativeAd>)> callback) override;
  void SetClickListener(const NativeAd& ad, GameObject& target) override;

  // From the views and the layer's own object
  void OnBannerClicked(const std::string& placement, const std::string& adId, const std::string& link, bool inlineView);
  void OnInterstitialClicked(const std::string& placement, const std::string& adId, const std::string& link);
  void CloseInterstitial(InterstitialView& view);
  void RefreshBanner(BannerStrip& strip);
  void Tick();

 private:
  struct Banner {
    Color background{0, 0, 0, 1};
    bool showing = false;
    bool told = false;  // its handlers heard whether it loaded
    long long view = 0;  // serial of its strip, 0 none
  };
  struct Interstitial {
    bool ready = false;
    HouseAdInventory::Ad ad;
  };
  struct InlineView {
    std::string spot;
    bool visible = true;
    long long view = 0;
  };
  struct NativeRequest {
    std::string spot;
    long long receiver;
    std::function<void(std::vector<NativeAd>)> callback;
  };

  void Report(const char* what, nlohmann::json fields = nlohmann::json::object());
  // Runs `work` on the next frame, as an SDK answers: never inside the call that asked.
  void Later(std::function<void()> work) { later_.push_back(std::move(work)); }
  BannerStrip* StripOf(long long serial) const;
  // Shows, fills or hides a placement's strip as its state and the inventory say.
  long long UpdateStrip(const std::string& placement, bool visible, long long view, Color background, bool inlineView);
  void UpdateBanner(const std::string& adUnitId);
  void TellBannerHandlers(const std::string& adUnitId, Banner& banner);
  void OpenLink(const std::string& link);
  // Puts up the interstitial view; false when one is already up.
  bool ShowFullScreen(const std::string& placement, const HouseAdInventory::Ad& ad);
  void UpdateInline(int handle);
  void DeliverNative();

  IEventSink* events_;
  SystemLanguage language_;
  bool dev_;
  World* world_ = nullptr;
  HouseAdInventory inventory_;
  std::function<void()> onInitialized_;
  std::map<std::string, Banner> banners_;
  std::map<std::string, Interstitial> interstitials_;
  std::map<std::string, std::string> spots_;  // spot id -> "inline" or "full_screen"
  std::map<int, InlineView> inline_;
  std::map<int, BannerEvents> bannerHandlers_;
  std::map<int, InterstitialHidden> hiddenHandlers_;
  std::vector<NativeRequest> nativeRequests_;
  std::vector<std::function<void()>> later_;
  std::map<std::string, std::string> nativeLinks_;  // the native ads handed out, by handle
  int nextToken_ = 1;
  int nextView_ = 1;
  long long interstitialView_ = 0;
};

// The layer's own object in a world, kept across scene loads: it delivers native ad data on the
// frame after it is ready.
class HouseAdTicker : public Component {
 public:
  HouseAdLayer* layer = nullptr;
  void Update() override { layer->Tick(); }
};

}  // namespace pelluvia
