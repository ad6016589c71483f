/*
 * Drives ad setup and ad requests from one fetched record. Start runs GetJson, whose callback
 * stores the record, creates both adapters and last of all sets initEnd. Banner calls do nothing
 * until that flag is set. Interstitial asks are counted, and the ask that reaches the limit is
 * answered later by a timer callback, which also restarts the count.
 */
#include "ads/AdManager.h"

#include <nlohmann/json.hpp>

#include "app/Define.h"
#include "app/InstantTimer.h"
#include "platform/http/HttpAwait.h"
#include "rules/ReplyCheck.h"

namespace pelluvia {

void AdManager::Start() {
  Log::Info("CheckAdTypeData");
  StartCoroutine(GetJson([this](AdTypeData record) {
    adTypeData = std::move(record);
    InitBanner();
    InitInst();
    initEnd = true;
  }));
}

// Each way out calls callback once, with the parsed record or a default one, so the set-up in
// Start goes ahead after a failed request too.
Routine AdManager::GetJson(std::function<void(AdTypeData)> callback) {
  http::Response reply = co_await http_get(Define::Instance().SERVER_ADTYPE_URL);
  if (!IsJson(reply) || reply.body == "[]") {
    Log::Info("{}", reply.error);
    callback(AdTypeData{});
    co_return;
  }
  std::optional<AdTypeData> record = ParseAdTypeData(reply.body);
  if (!record) {
    // A reply of another shape still leaves the game its banner and interstitial.
    Log::Error("ad-type record: the reply is not an object with text values; the default record is used");
    callback(AdTypeData{});
    co_return;
  }
  callback(std::move(*record));
}

bool AdManager::IsJson(const http::Response& input) { return pelluvia::IsJson(input.error, input.body); }

void AdManager::InitBanner() {
  Log::Info("InitBanner:{}", adTypeData.banner_type);
  // A banner that already exists is kept, so a repeated call adds no second one.
  if (maxBanner) return;
  GameObject* o = world().Instantiate(maxBannerPrefab);
  maxBanner = o ? o->GetComponent<MaxBanner>() : nullptr;
}

void AdManager::InitInst() {
  Log::Info("InitInst:{}", adTypeData.inst_type);
  GameObject* o = world().Instantiate(maxInstPrefab);
  maxInst = o ? o->GetComponent<MaxInterstitial>() : nullptr;
}

void AdManager::ShowBanner() {
  if (initEnd && maxBanner) maxBanner->Show();
}

void AdManager::HideBanner() {
  if (initEnd && maxBanner) maxBanner->Hide();
}

void AdManager::ShowInst(int perCount, float delay) {
  ++interstitialShowCount;
  world().Emit("ad", {{"what", "inst_request"}, {"type", perCount}, {"delay", delay}, {"count", interstitialShowCount}});
  // With perCount 3, the first two asks are counted as answered at once; the third waits for
  // delay, tries to show the ad and sets the count back to 0.
  if (interstitialShowCount < perCount) {
    ++interstitialAsksAnswered_;  // nothing will show for this one
    return;
  }
  Log::Info("ShowInst:{}", adTypeData.inst_type);
  // The timer can fire after this component is gone, hence a ComponentRef and not a bare this.
  InstantTimer::Instance(world()).Wait(delay, [self = ComponentRef<AdManager>(this)] {
    AdManager* manager = self.Get();
    if (!manager) return;  // its scene is gone
    if (manager->maxInst) manager->maxInst->Show();
    manager->interstitialShowCount = 0;
    ++manager->interstitialAsksAnswered_;
  });
}

void AdManager::ShowDilaogAd(int per) {
  const int draw = world().random().Range(0, 100);
  // With per at 30, a draw of 29 passes and 30 does not. An empty dialogad_type rules the dialog
  // out whatever the draw.
  const bool passes = draw < per && !adTypeData.dialogad_type.empty();
  world().Emit("ad", {{"what", "dialog_ad"}, {"percent", per}, {"created", passes}});
  if (!passes) return;
  world().Instantiate(initNativeAdPrefab);
}

void AdManager::SetNativeAd() {
  // For any other network the listed panels are switched off and the list emptied, so a later call
  // finds nothing left to hide.
  if (adTypeData.nativead_type == "imobile") return;
  for (GameObject* panel : imobileNativeAdObjList)
    if (panel) panel->SetActive(false);
  imobileNativeAdObjList.clear();
}

void AdManager::Inspect(nlohmann::json& snapshot) const {
  snapshot["adManager"] = {{"initEnd", initEnd},
                           {"interstitialShowCount", interstitialShowCount},
                           {"dialogad_type", adTypeData.dialogad_type},
                           {"nativead_type", adTypeData.nativead_type}};
}

}  // namespace pelluvia
