// A native ad panel: asks the network ad SDK for one ad after its delay and lays it out in its own
// widgets (title cut to its length, picture, description, sponsor). Hidden until an ad arrives;
// without one it stays hidden. A tap on the picture opens the ad.
#pragma once
#include <functional>
#include <optional>

#include "ads/IMobileAdIds.h"
#include "platform/Engine.h"
#include "platform/RawImage.h"
#include "ui/ScaleTween.h"

namespace pelluvia {

class IMobileNativeAd : public Component {
 public:
  // The background is given at creation: it is hidden then, before any frame can show it.
  explicit IMobileNativeAd(GameObject* background = nullptr) : bgImage(background) {}

  GameObject* bgImage = nullptr;  // the panel's background and everything on it
  Text* AdTitle = nullptr;
  Text* AdDescription = nullptr;
  Text* AdSponcered = nullptr;
  RawImage* AdImage = nullptr;
  std::optional<ScaleTween> adImageUtScale;
  int maxTitleLen = 12;
  bool isUseImageEffect = false;
  bool isUseTextEffect = false;
  float initDelaySec = 0;
  float textEffectLetterInterval = 0.1f;
  IMobileAdIds iOSIMobileAdIds;
  IMobileAdIds AnIMobileAdIds;
  IMobileAdIds ids;
  bool isInit = false;
  float initDelayTimer = 0;
  // Called once the ad is in the widgets: a placement lays itself out for what the ad has (a card
  // without a picture keeps to its words).
  std::function<void(const NativeAd&)> onShown;

  void Awake() override;
  void Update() override;
  void Init();
  void PlayImageUtScale();
  Routine PlayTextAnimaiton();
  void Inspect(nlohmann::json& snapshot) const override;

  // The title as shown: longer than `maxLen` characters, its first maxLen - 1 and "…".
  static std::string CutTitle(const std::string& title, int maxLen);

 private:
  void OnNativeAds(std::vector<NativeAd> ads);
  bool pictureShown_ = false;
};

}  // namespace pelluvia
