// What the ad layer puts on screen, on objects of its own that outlive scene loads and are drawn
// above the scene's interface: the banner strip at the bottom of the canvas, and the interstitial
// over the whole canvas with a close button (Escape presses it, as on every panel).
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/System.h"
#include "platform/ads/HouseAdInventory.h"

namespace pelluvia {

class HouseAdLayer;
class Text;
class RawImage;
class Image;
class Button;
class World;

inline constexpr float kBannerHeight = 50;  // canvas pixels, the full canvas width
inline constexpr int kBannerSortingOrder = 100;
inline constexpr int kInterstitialSortingOrder = 200;

// One banner placement: the creative it shows now, changed for the next one every half minute.
class BannerStrip : public Component {
 public:
  static constexpr float kRefreshSeconds = 30;

  HouseAdLayer* layer = nullptr;
  std::string placement;  // the ad unit (mediation) or spot (network)
  bool inlineView = false;
  HouseAdInventory::Ad ad;
  size_t adIndex = 0;  // where it is in the list: the strip takes its own turns
  float shownFor = 0;

  Image* background = nullptr;
  RawImage* picture = nullptr;
  Text* title = nullptr;
  Text* text = nullptr;
  Text* badge = nullptr;
  Button* button = nullptr;

  void ShowAd(const HouseAdInventory::Ad& next, SystemLanguage language);
  void Update() override;
  void Inspect(nlohmann::json& snapshot) const override;
};

class InterstitialView : public Component {
 public:
  HouseAdLayer* layer = nullptr;
  std::string placement;
  HouseAdInventory::Ad ad;

  void Close();
  void Inspect(nlohmann::json& snapshot) const override;
};

BannerStrip& MakeBannerStrip(World& world, HouseAdLayer& layer, const std::string& placement, Color background);
InterstitialView& MakeInterstitial(World& world, HouseAdLayer& layer, const std::string& placement,
                                   const HouseAdInventory::Ad& ad, SystemLanguage language);

}  // namespace pelluvia
