/*
 * Fetches a list of house ads once, on first demand, and deals them out in turn. WhenReady queues
 * its callback and starts the fetch; OnList keeps the usable entries and requests their pictures,
 * and the last picture to be answered leads to Finish, which releases the waiting callbacks.
 * Failures end in Finish as well, so callers are answered with whatever ads there are, possibly
 * none. Reset returns to the idle state and starts a new generation, by which late replies are
 * recognised and dropped.
 */
#include "platform/ads/HouseAdInventory.h"

#include <spdlog/spdlog.h>

#include "platform/PictureDecode.h"
#include "platform/http/HttpAwait.h"
#include "rules/ReplyCheck.h"
#include "rules/WebAddress.h"

namespace pelluvia {
namespace {

// A calm tile for the test ads: deep teal to pale aqua with a soft white ring, drawn in code.
std::shared_ptr<const Picture> TestPicture(float hue) {
  auto p = std::make_shared<Picture>();
  p->width = p->height = 160;
  p->rgba.resize(static_cast<size_t>(p->width) * p->height * 4);
  for (int y = 0; y < p->height; ++y) {
    for (int x = 0; x < p->width; ++x) {
      const float t = static_cast<float>(y) / static_cast<float>(p->height - 1);
      const float dx = static_cast<float>(x) - 80, dy = static_cast<float>(y) - 70;
      // The ring is brightest 42 pixels from (80, 70) and gone 5 pixels to either side: a distance
      // of 44.5 gives 0.5.
      const float ring = std::max(0.0f, 1.0f - std::fabs(std::sqrt(dx * dx + dy * dy) - 42) / 5);
      uint8_t* px = &p->rgba[(static_cast<size_t>(y) * p->width + x) * 4];
      // Capped before the cast, since a float above 255 does not convert to a byte in a defined
      // way; hue changes only the red towards the bottom.
      px[0] = static_cast<uint8_t>(std::min(255.0f, Lerp(20, 150 + 60 * hue, t) + 200 * ring));
      px[1] = static_cast<uint8_t>(std::min(255.0f, Lerp(70, 220, t) + 170 * ring));
      px[2] = static_cast<uint8_t>(std::min(255.0f, Lerp(100, 225, t) + 140 * ring));
      px[3] = 255;
    }
  }
  return p;
}

}  // namespace

std::vector<HouseAdInventory::Ad> HouseAdInventory::TestAds(SystemLanguage language) {
  const bool ja = language == SystemLanguage::Japanese;
  std::vector<Ad> ads(2);
  ads[0].data = {"test-1", ja ? "テスト広告" : "Test ad",
                 ja ? "開発ビルドで、ハウス広告が公開されていないときだけ出る広告です。"
                    : "Shown by a development build while no house ads are published.",
                 "https://example.org/pelluvia-test-ad", ""};
  ads[1].data = {"test-2", ja ? "テスト広告：とても長いタイトルの例です" : "Test ad: a title too long for its space",
                 ja ? "長いタイトルも広告の枠に収まります。" : "A long title is fitted to its space.",
                 "https://example.org/pelluvia-test-ad-2", ""};
  ads[0].picture = TestPicture(0);
  ads[1].picture = TestPicture(1);
  for (Ad& a : ads) a.test = true;
  return ads;
}

void HouseAdInventory::Reset(std::string url, http::Client* http, bool testAdsWhenEmpty, SystemLanguage language) {
  // Replies still under way carry the old number and are ignored. Callbacks still waiting are
  // dropped without being called.
  ++generation_;
  url_ = std::move(url);
  http_ = http;
  testAdsWhenEmpty_ = testAdsWhenEmpty;
  language_ = language;
  state_ = State::Idle;
  picturesLeft_ = 0;
  next_ = 0;
  ads_.clear();
  waiting_.clear();
}

void HouseAdInventory::WhenReady(std::function<void()> ready) {
  if (state_ == State::Ready) {
    ready();
    return;
  }
  // Queued before Fetch, which can finish at once when there is no address or client and would
  // otherwise miss this callback.
  waiting_.push_back(std::move(ready));
  if (state_ == State::Idle) Fetch();
}

void HouseAdInventory::Fetch() {
  state_ = State::Fetching;
  if (url_.empty() || !http_) {
    Finish();
    return;
  }
  http::Request request;
  request.url = url_;
  request.maxBytes = kJsonReplyMaxBytes;
  const unsigned generation = generation_;
  http_->Submit(std::move(request), [this, generation](http::Response reply) {
    if (generation == generation_) OnList(reply);
  });
}

void HouseAdInventory::OnList(const http::Response& reply) {
  std::optional<std::vector<HouseAdData>> list;
  if (IsJson(reply.error, reply.body)) list = ParseHouseAdList(reply.body);
  if (!list) {
    spdlog::info("house ads: no list ({})", reply.error.empty() ? "not a list of house ads" : reply.error);
    Finish();
    return;
  }
  for (HouseAdData& data : *list) {
    if (ads_.size() == kMaxAds) break;
    // Entries without a title are skipped and do not count towards the limit.
    if (data.title.empty()) continue;
    ads_.push_back({std::move(data), nullptr, false});
  }
  // Pictures are asked for all at once; the list is ready when the last one is in or has failed.
  const unsigned generation = generation_;
  for (size_t i = 0; i < ads_.size(); ++i) {
    // An ad without a usable picture address stays in the list with a null picture.
    if (!IsWebAddress(ads_[i].data.image_url)) continue;
    ++picturesLeft_;
    http::Request request;
    request.url = ads_[i].data.image_url;
    request.maxBytes = kPictureReplyMaxBytes;
    // The decoded picture travels as an untyped pointer, so the cast in the reply below must name
    // the same type that DecodePicture yields.
    request.decode = [](std::string_view body) -> std::shared_ptr<const void> { return DecodePicture(body); };
    http_->Submit(std::move(request), [this, generation, i](http::Response r) {
      // This check also keeps the index i valid: the list filled above changes only through Reset,
      // which raises the generation.
      if (generation != generation_) return;
      if (r.ok()) ads_[i].picture = std::static_pointer_cast<const Picture>(r.decoded);
      else spdlog::info("house ad picture: {}", r.error);
      PictureDone();
    });
  }
  // With no picture requested, no reply would come to finish the list.
  if (picturesLeft_ == 0) Finish();
}

void HouseAdInventory::PictureDone() {
  if (--picturesLeft_ == 0) Finish();
}

void HouseAdInventory::Finish() {
  if (ads_.empty() && testAdsWhenEmpty_) ads_ = TestAds(language_);
  // Set even when the list is empty, so a failed fetch is not repeated until Reset; set before the
  // callbacks, so a WhenReady made inside one is answered at once.
  state_ = State::Ready;
  // Moved out first, because a callback may call Reset, which clears the member.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& ready : waiting) ready();
}

const HouseAdInventory::Ad* HouseAdInventory::Next() {
  if (ads_.empty()) return nullptr;
  // With three ads the order is 0, 1, 2, 0. The pointer holds until Reset clears the list.
  return &ads_[next_++ % ads_.size()];
}

}  // namespace pelluvia
