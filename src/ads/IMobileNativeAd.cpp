/*
 * Takes a native ad from request to screen. Update counts frame time up to initDelaySec and calls
 * Init, which starts the spot and asks for ad data. The reply arrives in OnNativeAds, which uses
 * the first ad of the list, fills the widgets, runs the optional effects and ties the click to the
 * picture.
 */
#include "ads/IMobileNativeAd.h"

#include <nlohmann/json.hpp>

#include "app/Define.h"
#include "rules/NameRules.h"

namespace pelluvia {

std::string IMobileNativeAd::CutTitle(const std::string& title, int maxLen) {
  // If the characters cannot be counted, the length in bytes stands in.
  const size_t n = rules::CountCharacters(title).value_or(title.size());
  if (maxLen <= 0 || n <= static_cast<size_t>(maxLen)) return title;
  // The ellipsis takes one of the places: at maxLen 12, a title of 15 characters becomes its first
  // 11 plus the ellipsis.
  return std::string(rules::FirstCharacters(title, static_cast<size_t>(maxLen - 1))) + "…";
}

void IMobileNativeAd::Awake() {
  if (!Define::Instance().DEBUG_MODE && bgImage) bgImage->SetActive(false);
}

void IMobileNativeAd::Update() {
  if (isInit) return;
  initDelayTimer += world().time().deltaTime;
  if (initDelayTimer >= initDelaySec) Init();
}

void IMobileNativeAd::Init() {
  // Set before the SDK is looked up, so Update makes one attempt per panel even when there is no
  // SDK.
  isInit = true;
  ids = AnIMobileAdIds;
  INetworkAds* ads = StartIMobileSpot(world(), ids, false);
  if (!ads) return;
  ComponentRef<IMobileNativeAd> self(this);
  ads->GetNativeAdData(ids.spotId, gameObject(), [self](std::vector<NativeAd> list) {
    if (auto* panel = self.Get()) panel->OnNativeAds(std::move(list));
  });
}

void IMobileNativeAd::OnNativeAds(std::vector<NativeAd> list) {
  if (list.empty()) return;  // nothing to show: the panel stays hidden
  const NativeAd& ad = list.front();
  if (bgImage) bgImage->SetActive(true);
  AdTitle->Set(CutTitle(ad.title, maxTitleLen));
  AdDescription->Set(ad.description);
  AdSponcered->Set(ad.sponsored);
  AdImage->SetTexture(ad.picture);
  pictureShown_ = ad.picture != nullptr;
  // Runs before the effects, while the title still holds its whole text; the text effect blanks it
  // next.
  if (onShown) onShown(ad);
  if (isUseImageEffect) PlayImageUtScale();
  if (isUseTextEffect) StartCoroutine(PlayTextAnimaiton());
  if (INetworkAds* ads = world().services().networkAds) ads->SetClickListener(ad, AdImage->gameObject());
}

void IMobileNativeAd::PlayImageUtScale() {
  if (!adImageUtScale) return;
  // Ends a tween still running on the picture, which would otherwise compete for its scale.
  world().tweens().Kill(AdImage->gameObject());
  adImageUtScale->from = {0, 0, 0};
  adImageUtScale->to = {1, 1, 1};
  adImageUtScale->duration = 0.7f;
  adImageUtScale->ease = Ease::OutBounce;
  AdImage->gameObject().transform.localScale = adImageUtScale->from;  // no full-size frame before the pop
  adImageUtScale->PlayForward(AdImage->gameObject());
}

Routine IMobileNativeAd::PlayTextAnimaiton() {
  const std::string full = AdTitle->text;
  const size_t length = rules::CountCharacters(full).value_or(0);
  AdTitle->Set("");
  if (length == 0) co_return;
  size_t count = 1;
  float timer = 0;
  for (;;) {
    timer += world().time().deltaTime;
    // At most one character is added per frame, and the timer restarts from zero. At an interval
    // of 0.1, a title of 12 characters needs over 1.2 seconds of frame time.
    if (timer > textEffectLetterInterval) {
      AdTitle->Set(std::string(rules::FirstCharacters(full, count)));
      timer = 0;
      if (++count > length) co_return;
    }
    co_await NextFrame{};
  }
}

void IMobileNativeAd::Inspect(nlohmann::json& snapshot) const {
  // A panel that is not on screen adds no entry to the snapshot.
  if (!bgImage || !bgImage->activeInHierarchy()) return;
  snapshot["ads"]["native"].push_back({{"spot", ids.spotId},
                                       {"title", AdTitle->text},
                                       {"description", AdDescription->text},
                                       {"sponsored", AdSponcered->text},
                                       {"picture", pictureShown_}});
}

}  // namespace pelluvia
