// The network ad SDK as the game uses it: spots (placements) registered with the publisher's ids,
// inline and full-screen ads, and native ad data the game lays out itself. Callbacks come on the
// main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RawImage.h"

namespace pelluvia {

class GameObject;

struct NativeAd {
  std::string adId;  // the SDK's handle for the click listener
  std::string title;
  std::string description;
  std::string sponsored;
  std::shared_ptr<const Picture> picture;  // null: the ad has none
  bool opensLink = false;                  // a tap on its target leads somewhere
};

enum class InlineAdType { Banner };
enum class HorizontalAlign { Center };
enum class VerticalAlign { Bottom };

class INetworkAds {
 public:
  virtual ~INetworkAds() = default;
  virtual void RegisterInlineSpot(const std::string& partnerId, const std::string& mediaId, const std::string& spotId) = 0;
  virtual void RegisterFullScreenSpot(const std::string& partnerId, const std::string& mediaId,
                                      const std::string& spotId) = 0;
  virtual void StartSpot(const std::string& spotId) = 0;
  // Returns the handle of the ad view it shows.
  virtual int ShowInlineAd(const std::string& spotId, InlineAdType type, HorizontalAlign h, VerticalAlign v,
                           bool adjustSize) = 0;
  virtual void SetViewVisibility(int adViewId, bool visible) = 0;
  virtual void ShowFullScreenAd(const std::string& spotId) = 0;
  // `callback` runs once, on a later frame, unless `receiver` is gone by then (it is not kept
  // across scene loads). An empty list: no ad for the spot.
  virtual void GetNativeAdData(const std::string& spotId, GameObject& receiver,
                               std::function<void(std::vector<NativeAd>)> callback) = 0;
  // A tap on `target` opens the ad.
  virtual void SetClickListener(const NativeAd& ad, GameObject& target) = 0;
};

}  // namespace pelluvia
