#include "Catalog.h"

#include <nlohmann/json.hpp>

namespace pelluvia::server {
namespace {

constexpr size_t kMaxCachedQueries = 4096;

bool Matches(const std::string& target, const std::string& value) { return target.empty() || target == value; }

}  // namespace

std::string SerialiseNotices(const std::vector<Notice>& notices, const NoticeQuery& query) {
  nlohmann::json list = nlohmann::json::array();
  for (const Notice& n : notices) {
    if (!Matches(n.appid, query.appid) || !Matches(n.osname, query.osname) || !Matches(n.version, query.version)) {
      continue;
    }
    list.push_back({{"id", n.id}, {"text", n.text}, {"link_url", n.linkUrl}, {"image_url", n.imageUrl}});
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
  const int64_t revision = store_.Revision();
  if (auto current = Current(); current && current->revision == revision) return false;
  auto next = std::make_shared<Snapshot>();
  next->revision = revision;
  next->notices = store_.ListNotices();
  for (AdTypeEntry& entry : store_.ListAdTypes()) {
    next->adTypes.emplace(entry.appid, std::make_shared<const std::string>(std::move(entry.recordJson)));
  }
  next->defaultAdType = std::make_shared<const std::string>(DefaultAdTypeJson());
  std::unique_lock lock(mutex_);
  snapshot_ = std::move(next);
  return true;
}

Body Catalog::Notices(const NoticeQuery& query) {
  auto snapshot = Current();
  std::string key = query.appid + '\n' + query.osname + '\n' + query.version;
  {
    std::shared_lock lock(snapshot->cacheMutex);
    if (auto it = snapshot->noticeBodies.find(key); it != snapshot->noticeBodies.end()) return it->second;
  }
  Body body = std::make_shared<const std::string>(SerialiseNotices(snapshot->notices, query));
  std::unique_lock lock(snapshot->cacheMutex);
  // Queries are outside input: past the cap, answers are built but not kept.
  if (snapshot->noticeBodies.size() < kMaxCachedQueries) snapshot->noticeBodies.emplace(std::move(key), body);
  return body;
}

Body Catalog::AdType(const std::string& appid) {
  auto snapshot = Current();
  if (auto it = snapshot->adTypes.find(appid); it != snapshot->adTypes.end()) return it->second;
  return snapshot->defaultAdType;
}

}  // namespace pelluvia::server
