// Shared pieces of the server tests: the backend parameter, requests with the game's own client.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "TestBackend.h"
#include "platform/http/SocketClient.h"

namespace pelluvia::servertest {

inline constexpr const char* kDefaultQuery = "?appid=pelluvia&osname=android&version=5.0";

inline http::Response Get(const std::string& url) {
  http::Request request;
  request.url = url;
  return http::SocketClient::Fetch(request);
}

inline http::Response Post(const std::string& url, const std::string& body) {
  http::Request request;
  request.url = url;
  request.postBody = body;
  return http::SocketClient::Fetch(request);
}

// Waits until `done` holds (servers pick up published content within their refresh interval).
inline bool Eventually(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class BackendTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::kPostgres && TestPostgresConninfo().empty()) {
      GTEST_SKIP() << "PELLUVIA_TEST_PG is not set";
    }
    store_ = std::make_unique<TestStore>(GetParam(), PrivateCluster());
  }
  // A test that crashes the database wants a cluster of its own.
  virtual bool PrivateCluster() const { return false; }
  TestStore& store() { return *store_; }

 private:
  std::unique_ptr<TestStore> store_;
};

#define PELLUVIA_ON_EVERY_BACKEND(Suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                          \
                           ::testing::Values(::pelluvia::servertest::Backend::kSqlite,                \
                                             ::pelluvia::servertest::Backend::kPostgres),             \
                           [](const auto& info) { return ::pelluvia::servertest::BackendName(info.param); })

}  // namespace pelluvia::servertest
