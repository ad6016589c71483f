// The published content as ready-to-send bodies: the notice list per (appid, osname, version) and
// the ad-type record per app. Rebuilt from the store when its revision moves; requests never touch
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
// The default ad-type record as a JSON object.
std::string DefaultAdTypeJson();

class Catalog {
 public:
  explicit Catalog(Store& store) : store_(store) {}

  // Re-reads the store when its revision changed (or on the first call). Returns true if it did.
  bool Refresh();
  Body Notices(const NoticeQuery& query);
  Body AdType(const std::string& appid);

 private:
  struct Snapshot {
    int64_t revision = -1;
    std::vector<Notice> notices;
    std::unordered_map<std::string, Body> adTypes;
    Body defaultAdType;
    std::shared_mutex cacheMutex;
    std::unordered_map<std::string, Body> noticeBodies;
  };
  std::shared_ptr<Snapshot> Current();

  Store& store_;
  std::shared_mutex mutex_;
  std::shared_ptr<Snapshot> snapshot_;
};

}  // namespace pelluvia::server
