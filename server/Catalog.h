// The published content as ready-to-send bodies: the notice list and the house-ad list per (appid,
// osname, version), the other-apps page per query and language, and the ad-type record per app. Rebuilt from the store when its revision moves; requests never touch
// the store.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/Store.h"

namespace pelluvia::server {

struct NoticeQuery {
  std::string appid;
  std::string osname;
  std::string version;
};

using Body = std::shared_ptr<const std::string>;

// The JSON array of the notices that `query` sees, in publishing order.
std::string SerialiseNotices(const std::vector<Notice>& notices, const NoticeQuery& query);
// The JSON array of the house ads that `query` sees, in publishing order.
std::string SerialiseHouseAds(const std::vector<HouseAd>& ads, const NoticeQuery& query);
// The house ads that `query` sees.
std::vector<HouseAd> HouseAdsFor(const std::vector<HouseAd>& ads, const NoticeQuery& query);
// The default ad-type record as a JSON object.
std::string DefaultAdTypeJson();

class Catalog {
 public:
  explicit Catalog(Store& store) : store_(store) {}

  // Re-reads the store when its revision changed (or on the first call). Returns true if it did.
  bool Refresh();
  Body Notices(const NoticeQuery& query);
  Body AdType(const std::string& appid);
  Body HouseAds(const NoticeQuery& query);
  // The page of the maker's apps, in Japanese when `japanese`, else in English.
  Body OtherAppsPage(const NoticeQuery& query, bool japanese);

 private:
  struct Snapshot {
    int64_t revision = -1;
    std::vector<Notice> notices;
    std::vector<HouseAd> houseAds;
    std::unordered_map<std::string, Body> adTypes;
    Body defaultAdType;
    std::shared_mutex cacheMutex;
    std::unordered_map<std::string, Body> noticeBodies;
    std::unordered_map<std::string, Body> houseAdBodies;
    std::unordered_map<std::string, Body> otherAppsPages;
  };
  std::shared_ptr<Snapshot> Current();
  // A cached body of the snapshot by key, made by `make` on a miss.
  template <class Make>
  static Body Cached(Snapshot& snapshot, std::unordered_map<std::string, Body> Snapshot::*cache, std::string key,
                     Make make);

  Store& store_;
  std::shared_mutex mutex_;
  std::shared_ptr<Snapshot> snapshot_;
};

}  // namespace pelluvia::server
