// The server killed (SIGKILL) again and again while clients issue and redeem codes, and on
// PostgreSQL the database crashed and restarted under the same load. Afterwards every code whose
// issue was answered is redeemable exactly once, and every redeem that was answered, or that was
// sent and never answered, gets its record when asked again with its request key.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "rules/DateString.h"
#include "rules/JsonRecords.h"
#include "rules/UserId.h"

namespace pelluvia::servertest {
namespace {

constexpr int kKills = 6;
constexpr int kClients = 8;

struct Issued {
  std::string code;
  std::string name;
  std::string key;         // the request key of its redeem, once one was sent
  bool answered = false;   // that redeem was answered with the record
  std::string record;      // the answer's body
};

http::Response Fetch(const std::string& url) {
  http::Request request;
  request.url = url;
  request.timeoutSec = 3;
  request.connectTimeoutSec = 1;
  return http::SocketClient::Fetch(request);
}

class CrashTest : public BackendTest {
 protected:
  bool PrivateCluster() const override { return true; }
  std::string Root() { return "http://127.0.0.1:" + std::to_string(port_.load()) + "/"; }
  std::string IssueUrl(const std::string& name) {
    return Root() + "dataTransfer_add" + kDefaultQuery + "&name=" + name + "&date_text=" +
           rules::MakeDateString(638'396'640'000'000'000) + "&user_id=" + NewUserId();
  }
  std::string RedeemUrl(const std::string& code, const std::string& key) {
    return Root() + "dataTransfer_get" + kDefaultQuery + "&request_key=" + key + "&code=" + code;
  }

  // Issues and redeems until told to stop; what was answered is kept.
  void Client(int id) {
    for (int i = 0; !stop_; ++i) {
      Issued item;
      item.name = "c" + std::to_string(id) + "n" + std::to_string(i);
      const http::Response issued = Fetch(IssueUrl(item.name));
      auto add = issued.status == 200 ? ParseDataTransferAddResult(issued.body) : std::nullopt;
      if (!add || !add->code) continue;
      item.code = *add->code;
      // Half are redeemed under load; the rest wait for the end.
      if (i % 2 == 0) {
        item.key = NewUuidV4Hex();
        const http::Response redeemed = Fetch(RedeemUrl(item.code, item.key));
        item.answered = redeemed.status == 200;
        item.record = redeemed.body;
      }
      std::lock_guard lock(mutex_);
      issued_.push_back(std::move(item));
    }
  }

  std::unique_ptr<ServerProcess> StartServer() {
    auto server = store().Start({"--issue-limit", "0", "--redeem-fail-limit", "0", "--no-access-log"});
    port_ = server->port();
    return server;
  }

  std::atomic<int> port_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Issued> issued_;
};

TEST_P(CrashTest, EveryAnsweredIssueAndRedeemSurvivesKills) {
  std::mt19937 random(12345);
  std::unique_ptr<ServerProcess> server = StartServer();
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) clients.emplace_back([this, i] { Client(i); });
  for (int kill = 0; kill < kKills; ++kill) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 400));
    server->Kill();
    if (GetParam() == Backend::kPostgres && kill % 2 == 1) {
      // The database itself crashes too, and comes back while the server is down.
      const std::string script = std::string(PELLUVIA_SOURCE_DIR) + "/scripts/start-test-postgres.sh crash " +
                                 store().privateCluster();
      ASSERT_EQ(std::system(script.c_str()), 0);
    }
    server = StartServer();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (GetParam() == Backend::kPostgres) {
    // And once while the server runs: it must come back to it by itself.
    const std::string script =
        std::string(PELLUVIA_SOURCE_DIR) + "/scripts/start-test-postgres.sh crash " + store().privateCluster();
    ASSERT_EQ(std::system(script.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  stop_ = true;
  for (auto& t : clients) t.join();

  ASSERT_GT(issued_.size(), 50u) << "too little load to prove anything";
  size_t answeredRedeems = 0;
  size_t unansweredRedeems = 0;
  for (const Issued& item : issued_) {
    if (!item.key.empty()) {
      // Answered or not, the same key gets the record (the first time, or again).
      const http::Response again = Fetch(RedeemUrl(item.code, item.key));
      ASSERT_EQ(again.status, 200) << item.code << (item.answered ? " answered" : " unanswered");
      auto record = ParseDataTransferGetResult(again.body);
      ASSERT_TRUE(record && record->name);
      EXPECT_EQ(*record->name, item.name);
      if (item.answered) {
        EXPECT_EQ(again.body, item.record);
      }
      (item.answered ? answeredRedeems : unansweredRedeems)++;
    } else {
      const http::Response first = Fetch(RedeemUrl(item.code, NewUuidV4Hex()));
      ASSERT_EQ(first.status, 200) << item.code;
      auto record = ParseDataTransferGetResult(first.body);
      ASSERT_TRUE(record && record->name);
      EXPECT_EQ(*record->name, item.name);
    }
    EXPECT_EQ(Fetch(RedeemUrl(item.code, NewUuidV4Hex())).status, 404) << "spent once only: " << item.code;
  }
  RecordProperty("issued", static_cast<int>(issued_.size()));
  RecordProperty("answered_redeems", static_cast<int>(answeredRedeems));
  RecordProperty("unanswered_redeems", static_cast<int>(unansweredRedeems));
}

PELLUVIA_ON_EVERY_BACKEND(CrashTest);

}  // namespace
}  // namespace pelluvia::servertest
