/*
 * Serves published content from a shared snapshot that Refresh builds in full and then swaps in.
 * Refresh must have completed once before a body is asked for, since the getters read straight
 * through the snapshot pointer. After the swap only the snapshot's caches change, under their own
 * mutex. A getter holds one snapshot for its whole call, looks the query up there and renders on a
 * miss, so cached answers go away together with the content they were made from.
 */
#include "Catalog.h"

#include <nlohmann/json.hpp>

#include "OtherAppsPage.h"

namespace pelluvia::server {
namespace {

constexpr size_t kMaxCachedQueries = 4096;

// An empty target matches everything: a notice for appid "a" with osname and version empty is seen
// by every version of "a" on any system.
bool Matches(const std::string& target, const std::string& value) { return target.empty() || target == value; }

template <class T>
bool Targets(const T& item, const NoticeQuery& query) {
  return Matches(item.appid, query.appid) && Matches(item.osname, query.osname) && Matches(item.version, query.version);
}

std::string QueryKey(const NoticeQuery& query) { return query.appid + '\n' + query.osname + '\n' + query.version; }

}  // namespace

std::string SerialiseNotices(const std::vector<Notice>& notices, const NoticeQuery& query) {
  nlohmann::json list = nlohmann::json::array();
  for (const Notice& n : notices) {
    if (!Targets(n, query)) continue;
    list.push_back({{"id", n.id}, {"text", n.text}, {"link_url", n.linkUrl}, {"image_url", n.imageUrl}});
  }
  // Ill-formed UTF-8 from the store becomes U+FFFD here; the default handler would throw.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<HouseAd> HouseAdsFor(const std::vector<HouseAd>& ads, const NoticeQuery& query) {
  std::vector<HouseAd> seen;
  for (const HouseAd& a : ads)
    if (Targets(a, query)) seen.push_back(a);
  return seen;
}

std::string SerialiseHouseAds(const std::vector<HouseAd>& ads, const NoticeQuery& query) {
  nlohmann::json list = nlohmann::json::array();
  for (const HouseAd& a : HouseAdsFor(ads, query)) {
    list.push_back(
        {{"id", a.id}, {"title", a.title}, {"text", a.text}, {"link_url", a.linkUrl}, {"image_url", a.imageUrl}});
  }
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DefaultAdTypeJson() {
  return nlohmann::json{{"banner_type", "max"},
                        {"inst_type", "max"},
                        {"videoad_type", "max"},
                        {"nativead_type", "imobile"},
                        {"dialogad_type", "imobile"}}
      .dump();
}

std::shared_ptr<Catalog::Snapshot> Catalog::Current() {
  std::shared_lock lock(mutex_);
  return snapshot_;
}

bool Catalog::Refresh() {
  // Read before the lists: a change that lands between the two leaves newer content under the
  // older number, and the next call sees a different revision and reads again.
  const int64_t revision = store_.Revision();
  if (auto current = Current(); current && current->revision == revision) return false;
  auto next = std::make_shared<Snapshot>();
  next->revision = revision;
  next->notices = store_.ListNotices();
  next->houseAds = store_.ListHouseAds();
  for (AdTypeEntry& entry : store_.ListAdTypes()) {
    next->adTypes.emplace(entry.appid, std::make_shared<const std::string>(std::move(entry.recordJson)));
  }
  next->defaultAdType = std::make_shared<const std::string>(DefaultAdTypeJson());
  // Locked for the swap alone, so requests are not held up while the store is read; those already
  // holding the old snapshot keep it alive until they finish.
  std::unique_lock lock(mutex_);
  snapshot_ = std::move(next);
  return true;
}

template <class Make>
Body Catalog::Cached(Snapshot& snapshot, std::unordered_map<std::string, Body> Snapshot::*cache, std::string key,
                     Make make) {
  {
    std::shared_lock lock(snapshot.cacheMutex);
    auto& bodies = snapshot.*cache;
    if (auto it = bodies.find(key); it != bodies.end()) return it->second;
  }
  // Built with no lock held, so a slow render blocks no other request. Two threads missing the
  // same key both build it; emplace keeps the first, and each returns its own.
  Body body = std::make_shared<const std::string>(make());
  std::unique_lock lock(snapshot.cacheMutex);
  // Queries are outside input: past the cap, answers are built but not kept.
  auto& bodies = snapshot.*cache;
  if (bodies.size() < kMaxCachedQueries) bodies.emplace(std::move(key), body);
  return body;
}

Body Catalog::Notices(const NoticeQuery& query) {
  auto snapshot = Current();
  return Cached(*snapshot, &Snapshot::noticeBodies, QueryKey(query),
                [&] { return SerialiseNotices(snapshot->notices, query); });
}

Body Catalog::HouseAds(const NoticeQuery& query) {
  auto snapshot = Current();
  return Cached(*snapshot, &Snapshot::houseAdBodies, QueryKey(query),
                [&] { return SerialiseHouseAds(snapshot->houseAds, query); });
}

Body Catalog::OtherAppsPage(const NoticeQuery& query, bool japanese) {
  auto snapshot = Current();
  return Cached(*snapshot, &Snapshot::otherAppsPages, QueryKey(query) + (japanese ? "\nja" : "\nen"),
                [&] { return RenderOtherAppsPage(HouseAdsFor(snapshot->houseAds, query), japanese); });
}

Body Catalog::AdType(const std::string& appid) {
  auto snapshot = Current();
  if (auto it = snapshot->adTypes.find(appid); it != snapshot->adTypes.end()) return it->second;
  // An app without a record gets the default, not a null body.
  return snapshot->defaultAdType;
}

}  // namespace pelluvia::server
