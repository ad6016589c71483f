// The analytics client against a stand-in collector on loopback: page views in the measurement
// protocol's shape under a client id kept in the store, batched while the collector is busy,
// bounded when it never answers, never sent twice, and nothing at all when the player said no.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "fake_maker_server.h"
#include "platform/SqlitePreferences.h"
#include "platform/analytics/MeasurementClient.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

class MeasurementClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<MeasurementClient> Client(bool optedOut = false) {
    if (optedOut) prefs.SetInt(MeasurementClient::OptOutKey, 1);
    auto client = std::make_unique<MeasurementClient>(nullptr, &prefs);
    client->UseCollector(server.Root() + "mp/collect");
    client->Configure("G-TEST", "Pelluvia", "5.0");
    return client;
  }
  static void View(MeasurementClient& client, const std::string& page) {
    client.StartSession();
    client.SendAppView(page);
    client.EndSession();
  }
  std::vector<nlohmann::json> Bodies() {
    std::vector<nlohmann::json> out;
    for (const std::string& b : server.Collected()) out.push_back(nlohmann::json::parse(b));
    return out;
  }
  // Waits for what the collector should have by now; the limit is only a safety net.
  bool CollectedAtLeast(size_t n) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.Collected().size() < n && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return server.Collected().size() >= n;
  }

  testing::ScratchDir dir;
  SqlitePreferences prefs{dir / "prefs.sqlite"};
  test::FakeMakerServer server;
};

TEST_F(MeasurementClientTest, PageViewsInTheProtocolsShapeUnderTheStoredClientId) {
  auto client = Client();
  const std::string id = prefs.GetString(MeasurementClient::ClientIdKey);
  EXPECT_TRUE(MeasurementClient::IsClientId(id)) << id;
  View(*client, "Init");
  View(*client, "/Button/water");
  ASSERT_TRUE(client->WaitSent(20));
  std::vector<nlohmann::json> events;
  for (auto& body : Bodies()) {
    EXPECT_EQ(body["client_id"], id);
    for (auto& e : body["events"]) events.push_back(e);
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "page_view");
  EXPECT_EQ(events[0]["params"]["page_title"], "Init");
  EXPECT_EQ(events[1]["params"]["page_title"], "/Button/water");
  EXPECT_EQ(events[1]["params"]["page_location"], "app://Pelluvia/Button/water");
  EXPECT_EQ(events[1]["params"]["app_version"], "5.0");
  EXPECT_NE(events[0]["params"]["session_id"], events[1]["params"]["session_id"]) << "a session each";
  EXPECT_NE(server.Targets("/mp/collect")[0].find("measurement_id=G-TEST"), std::string::npos);

  // The id is made once: a later client keeps it.
  client.reset();
  auto later = Client();
  EXPECT_EQ(later->clientId(), id);
}

TEST_F(MeasurementClientTest, ViewsQueuedWhileTheCollectorIsBusyGoTogether) {
  auto client = Client();
  server.HoldCollector(true);
  View(*client, "first");
  ASSERT_TRUE(CollectedAtLeast(1));
  for (int i = 0; i < 30; ++i) View(*client, "/Button/p" + std::to_string(i));
  server.HoldCollector(false);
  ASSERT_TRUE(client->WaitSent(20));
  const auto bodies = Bodies();
  ASSERT_EQ(bodies.size(), 3u) << "one, then the 30 waiting in batches of at most 25";
  EXPECT_EQ(bodies[1]["events"].size(), 25u);
  EXPECT_EQ(bodies[2]["events"].size(), 5u);
}

TEST_F(MeasurementClientTest, ACollectorThatNeverAnswersCostsABoundedQueueAndNoRetries) {
  auto client = Client();
  server.HoldCollector(true);
  View(*client, "first");
  ASSERT_TRUE(CollectedAtLeast(1));
  for (int i = 0; i < 500; ++i) View(*client, "/Button/food");  // returns at once every time
  server.SetCollectStatus(500);
  server.HoldCollector(false);
  ASSERT_TRUE(client->WaitSent(20));
  size_t delivered = 0;
  for (auto& b : Bodies()) delivered += b["events"].size();
  EXPECT_EQ(delivered, 1 + MeasurementClient::kMaxQueued) << "the oldest waiting were dropped";
  // The collector failed every batch after the first: none was sent again.
  const size_t requests = server.Collected().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(server.Collected().size(), requests);
}

TEST_F(MeasurementClientTest, APlayerWhoTurnedItOffSendsNothingAndGetsNoId) {
  auto client = Client(/*optedOut=*/true);
  EXPECT_FALSE(client->sending());
  View(*client, "Init");
  EXPECT_TRUE(client->WaitSent(1));
  EXPECT_TRUE(server.Collected().empty());
  EXPECT_FALSE(prefs.HasKey(MeasurementClient::ClientIdKey));
}

// The menu's choice is taken while the game runs: configured again, the client stops and starts.
TEST_F(MeasurementClientTest, AChoiceChangedWhileRunningIsTakenFromTheNextView) {
  auto client = Client();
  View(*client, "before");
  ASSERT_TRUE(CollectedAtLeast(1));
  prefs.SetInt(MeasurementClient::OptOutKey, 1);
  client->Configure("G-TEST", "Pelluvia", "5.0");
  EXPECT_FALSE(client->sending());
  View(*client, "while off");
  EXPECT_TRUE(client->WaitSent(1));
  prefs.SetInt(MeasurementClient::OptOutKey, 0);
  client->Configure("G-TEST", "Pelluvia", "5.0");
  EXPECT_TRUE(client->sending());
  View(*client, "after");
  ASSERT_TRUE(CollectedAtLeast(2));
  EXPECT_TRUE(client->WaitSent(5));
  std::string all;
  for (const std::string& b : server.Collected()) all += b;
  EXPECT_NE(all.find("before"), std::string::npos);
  EXPECT_EQ(all.find("while off"), std::string::npos);
  EXPECT_NE(all.find("after"), std::string::npos);
}

// Views still waiting behind a slow collector when the player says no are not sent afterwards.
TEST_F(MeasurementClientTest, ViewsWaitingWhenThePlayerTurnsItOffAreNeverSent) {
  auto client = Client();
  server.HoldCollector(true);
  View(*client, "in flight");
  ASSERT_TRUE(CollectedAtLeast(1));
  View(*client, "waiting 1");
  View(*client, "waiting 2");
  prefs.SetInt(MeasurementClient::OptOutKey, 1);
  client->Configure("G-TEST", "Pelluvia", "5.0");
  server.HoldCollector(false);
  EXPECT_TRUE(client->WaitSent(20));
  std::string all;
  for (const std::string& b : server.Collected()) all += b;
  EXPECT_NE(all.find("in flight"), std::string::npos);
  EXPECT_EQ(all.find("waiting"), std::string::npos) << all;
}

TEST(MeasurementClientIds, MadeAsTheServicesWebClientsMakeThem) {
  Random random(1);
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = MeasurementClient::NewClientId(random, 1'750'000'000);
    EXPECT_TRUE(MeasurementClient::IsClientId(id)) << id;
    EXPECT_EQ(id.substr(id.find('.')), ".1750000000");
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_FALSE(MeasurementClient::IsClientId(""));
  EXPECT_FALSE(MeasurementClient::IsClientId("has space"));
}

}  // namespace
}  // namespace pelluvia
