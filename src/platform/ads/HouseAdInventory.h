// The house ads the maker's server lists for this app: its own announcements and games, each with
// its picture, decoded on the HTTP worker as notice pictures are. Fetched once per launch, when an
// ad is first asked for. A development build falls back to two labelled test ads when the list is
// empty or cannot be had, so every ad path can be seen.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RawImage.h"
#include "platform/System.h"
#include "platform/http/HttpClient.h"
#include "rules/JsonRecords.h"

namespace pelluvia {

class HouseAdInventory {
 public:
  static constexpr size_t kMaxAds = 20;

  struct Ad {
    HouseAdData data;
    std::shared_ptr<const Picture> picture;  // null: shown without one
    bool test = false;                       // a development build's stand-in
  };

  // A new launch: forgets the list and any fetch in flight. `url` empty: nothing is fetched.
  void Reset(std::string url, http::Client* http, bool testAdsWhenEmpty, SystemLanguage language);
  // Starts the fetch if none was made; `ready` runs on the main thread (inside the client's Poll)
  // once the list and its pictures are in, or at once when they already are.
  void WhenReady(std::function<void()> ready);
  bool ready() const { return state_ == State::Ready; }
  const std::vector<Ad>& ads() const { return ads_; }
  // The ad to show next, taking turns among all placements; null when there is none.
  const Ad* Next();
  // The ad at `index`, counted round the list (a placement that takes its own turns); null when none.
  const Ad* At(size_t index) const { return ads_.empty() ? nullptr : &ads_[index % ads_.size()]; }
  size_t IndexOf(const Ad* ad) const { return ad ? static_cast<size_t>(ad - ads_.data()) : 0; }

  // The stand-ins of a development build.
  static std::vector<Ad> TestAds(SystemLanguage language);

 private:
  enum class State { Idle, Fetching, Ready };
  void Fetch();
  void OnList(const http::Response& reply);
  void PictureDone();
  void Finish();

  std::string url_;
  http::Client* http_ = nullptr;
  bool testAdsWhenEmpty_ = false;
  SystemLanguage language_ = SystemLanguage::English;
  State state_ = State::Idle;
  unsigned generation_ = 0;  // replies of an earlier launch are dropped
  size_t picturesLeft_ = 0;
  size_t next_ = 0;
  std::vector<Ad> ads_;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace pelluvia
