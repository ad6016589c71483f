// The page-view collector over real HTTP: what it counts, what it refuses (unread when too big),
// its limit per address, and the forwarding to the analytics service with the server's own secret.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <mutex>
#include <thread>

#include "RawHttp.h"
#include "ServerTestSupport.h"

namespace pelluvia::servertest {
namespace {

// Builds one hit with an event per page, so a page listed twice is two views. The nested braces
// become JSON objects because each inner list is a pair that starts with a string.
std::string PageViews(const std::string& clientId, const std::vector<std::string>& pages) {
  nlohmann::json events = nlohmann::json::array();
  for (const auto& p : pages)
    events.push_back({{"name", "page_view"}, {"params", {{"page_title", p}, {"session_id", "1"}, {"engagement_time_msec", 1}}}});
  return nlohmann::json{{"client_id", clientId}, {"events", events}}.dump();
}

// With no line end in the reply, find gives npos and the whole text is returned; an empty reply
// stays empty and fails the comparison.
std::string StatusLine(const std::string& bytes) { return bytes.substr(0, bytes.find("\r\n")); }

// Counts as the admin command prints them, {page: views} for one day.
std::map<std::string, int64_t> CountsOf(const TestStore& store) {
  std::map<std::string, int64_t> counts;
  std::istringstream lines(store.Admin({"pageviews", "--json"}).out);
  for (std::string line; std::getline(lines, line);) {
    auto row = nlohmann::json::parse(line);
    // Adds rather than assigns, since a page can have a row for each day: 1 view before midnight
    // and 2 after still give 3.
    counts[row["page"]] += row["views"].get<int64_t>();
  }
  return counts;
}

using CollectorTest = BackendTest;

TEST_P(CollectorTest, CountsPageViewsPerPageAndDay) {
  auto server = store().Start();
  const std::string url = server->root() + "mp/collect?measurement_id=G-GAME";
  EXPECT_EQ(Post(url, PageViews("123.456", {"Init", "/Button/water", "/Button/water"})).status, 204);
  EXPECT_EQ(Post(url, PageViews("789.1", {"/Button/water"})).status, 204);
  // Init comes once from the first client; /Button/water comes twice from the first and once from
  // the second, which makes 3.
  const std::map<std::string, int64_t> expected{{"Init", 1}, {"/Button/water", 3}};
  // The 204 can come before the counts are written, hence the polling. Comparing whole maps also
  // catches a page that should not be there.
  EXPECT_TRUE(Eventually([&] { return CountsOf(store()) == expected; })) << store().Admin({"pageviews"}).out;
  const std::string table = store().Admin({"pageviews"}).out;
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(table.rfind("day\tpage\tviews\n", 0), 0u) << table;
  // The tabs and the newline pin down whole fields: a count of 31 or a longer page name would not
  // match.
  EXPECT_NE(table.find("\t/Button/water\t3\n"), std::string::npos) << table;
  // A valid range without any views still prints the heading and no rows.
  EXPECT_EQ(store().Admin({"pageviews", "--from", "2001-01-01", "--to", "2001-01-31"}).out, "day\tpage\tviews\n");
  EXPECT_EQ(store().Admin({"pageviews", "--from", "yesterday"}).exitCode, 2);
}

TEST_P(CollectorTest, CountsThatArrivedJustBeforeAStopAreKept) {
  // With a flush interval of a minute the timer should not have written the count before the stop,
  // so finding it afterwards points to the shutdown.
  auto server = store().Start({"--pageview-flush-ms", "60000"});
  ASSERT_EQ(Post(server->root() + "mp/collect", PageViews("1.2", {"/Boot/Day1"})).status, 204);
  EXPECT_EQ(server->Stop(), 0);
  // No polling is needed here: the server has exited, so whatever it was going to write is
  // written.
  EXPECT_EQ(CountsOf(store()), (std::map<std::string, int64_t>{{"/Boot/Day1", 1}}));
}

PELLUVIA_ON_EVERY_BACKEND(CollectorTest);

// GoogleTest builds a new fixture object for each test, so no counts carry over from one to the
// next.
class CollectorInputTest : public ::testing::Test {
 protected:
  TestStore store_{Backend::kSqlite};
};

TEST_F(CollectorInputTest, RefusesBodiesThatAreNotPageViewsOfTheGame) {
  auto server = store_.Start();
  const std::string url = server->root() + "mp/collect";
  // Each of the 26 events would be accepted alone, so only their number can be the reason for the
  // refusal.
  const std::string tooMany = PageViews("1.2", std::vector<std::string>(26, "Init"));
  const char* cases[] = {
      "",
      "not json",
      "[]",
      R"({"events":[{"name":"page_view","params":{"page_title":"Init"}}]})",
      R"({"client_id":"1.2","events":[]})",
      R"({"client_id":"1.2 3","events":[{"name":"page_view","params":{"page_title":"Init"}}]})",
      R"({"client_id":"1.2","events":[{"name":"page_view","params":{}}]})",
      R"({"client_id":"1.2","events":[{"name":"page_view","params":{"page_title":"<script>"}}]})",
      R"({"client_id":"1.2","events":[{"name":"page_view","params":{"page_title":["Init"]}}]})",
      R"({"client_id":"1.2","events":[{"name":"page view","params":{"page_title":"Init"}}]})",
      R"({"client_id":"1.2","events":[{"name":"page_view","params":{"page_title":"Init","x":"a\u0000b"}}]})",
      tooMany.c_str(),
  };
  for (const char* body : cases) EXPECT_EQ(Post(url, body).status, 400) << body;
  // A good hit after the twelve bad ones shows that the refusals did not come from a collector
  // that refuses everything.
  EXPECT_EQ(Post(url, PageViews("1.2", {"/Button/light/OFF"})).status, 204) << "the service itself still counts";
}

TEST_F(CollectorInputTest, TooBigAChunkedOrAWrongMethodIsRefusedUnread) {
  auto server = store_.Start();
  struct Case {
    const char* what;
    std::string request;
    std::string status;
  };
  // A valid body, used after the table to show that a request within the limit keeps its
  // connection open.
  const std::string body = PageViews("1.2", {"Init"});
  const Case cases[] = {
      {"over the limit, body never sent", "POST /mp/collect HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"over the limit, asking first",
       "POST /mp/collect HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\nExpect: 100-continue\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"chunked", "POST /mp/collect HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "HTTP/1.1 411 Length Required"},
      {"no length", "POST /mp/collect HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 411 Length Required"},
      {"two lengths", "POST /mp/collect HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 200\r\n\r\n{}",
       "HTTP/1.1 411 Length Required"},
      {"GET", "GET /mp/collect HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"POST elsewhere", "POST /adType_index HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}",
       "HTTP/1.1 405 Method Not Allowed"},
  };
  for (const Case& c : cases) {
    // The over-limit cases announce 100000 bytes and send none, so a server that waited for the
    // body would give no reply before the exchange times out.
    const RawReply reply = RawExchange(server->port(), c.request);
    EXPECT_EQ(StatusLine(reply.bytes), c.status) << c.what;
    // Closing matters because unread body bytes left on the connection could be taken for the
    // start of another request.
    EXPECT_TRUE(reply.closedByServer) << c.what;
  }
  // Within the limit the same connection goes on to the next request.
  const RawReply two = RawExchange(server->port(), "POST /mp/collect HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                                       std::to_string(body.size()) + "\r\n\r\n" + body +
                                                       "GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusLine(two.bytes), "HTTP/1.1 204 No Content") << two.bytes;
  // The second reply is recognised by its body right after the blank line that ends its headers.
  // Its request asks for a close, so the exchange ends without waiting out the timeout.
  EXPECT_NE(two.bytes.find("\r\n\r\nok\n"), std::string::npos) << two.bytes;
}

TEST_F(CollectorInputTest, LimitsRequestsPerClientAddress) {
  auto server = store_.Start({"--collect-limit", "3"});
  const std::string url = server->root() + "mp/collect";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(url, PageViews("1.2", {"Init"})).status, 204) << i;
  // A different client on a new connection, but the same address: the fourth request is refused
  // although the first three came from elsewhere in the test.
  httplib::Client client("127.0.0.1", server->port());
  auto refused = client.Post("/mp/collect", PageViews("1.2", {"Init"}), "application/json");
  // The result is empty when no reply came at all, so this has to hold before it is dereferenced.
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
}

// A stand-in for the analytics service: keeps every request it is sent.
class FakeAnalyticsService {
 public:
  FakeAnalyticsService() {
    server_.Post("/mp/collect", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the HTTP server's threads while the test reads the list from its own,
      // so both take the lock.
      std::lock_guard lock(mutex_);
      requests_.push_back({req.get_param_value("measurement_id"), req.get_param_value("api_secret"), req.body});
      res.status = 204;
    });
    // Binding happens before the thread starts, so the port is known by the time Url() can be
    // called. The constructor then waits until the server runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeAnalyticsService() {
    // stop() makes the listening call return; without the join, destroying a running thread object
    // would terminate the program.
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/mp/collect"; }
  struct Received {
    std::string measurementId, apiSecret, body;
  };
  // Returns a copy made under the lock, so the caller can look through it while further requests
  // arrive.
  std::vector<Received> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Received> requests_;
};

TEST_F(CollectorInputTest, ForwardsAcceptedHitsWithTheServersOwnIdAndSecretOnly) {
  // Declared before the server under test, so it is destroyed after it and stays reachable for as
  // long as that server runs.
  FakeAnalyticsService service;
  const std::string secretFile = store_.dir() + "/ga-secret";
  // The file ends in a newline that the expected secret below does not have, so the server has to
  // drop it. The temporary stream closes at the end of the statement, before the server starts.
  std::ofstream(secretFile) << "s3cret-value\n";
  auto server = store_.Start({"--ga-measurement-id", "G-OPERATOR", "--ga-api-secret-file", secretFile, "--ga-endpoint",
                              service.Url()});
  // The game's own id and a guessed secret go in the URL, so the checks below can tell whether
  // either is passed on.
  const std::string url = server->root() + "mp/collect?measurement_id=G-FROM-GAME&api_secret=guess";
  ASSERT_EQ(Post(url, PageViews("42.7", {"Init", "/Boot/Day1"})).status, 204);
  ASSERT_EQ(Post(url, R"({"client_id":"42.7","events":[{"name":"page_view","params":{"page_title":"<x>"}}]})").status, 400);
  ASSERT_TRUE(Eventually([&] { return !service.requests().empty(); }));
  const auto got = service.requests();
  // Two hits were posted and one was refused; the accepted one arrives as a single request holding
  // both of its events.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].measurementId, "G-OPERATOR");
  EXPECT_EQ(got[0].apiSecret, "s3cret-value");
  const auto body = nlohmann::json::parse(got[0].body);
  EXPECT_EQ(body["client_id"], "42.7");
  ASSERT_EQ(body["events"].size(), 2u);
  EXPECT_EQ(body["events"][1]["params"]["page_title"], "/Boot/Day1");
  // Stopped first, so that the log read next also holds what the server writes while shutting
  // down.
  server->Stop();
  EXPECT_EQ(ReadFile(server->logPath()).find("s3cret"), std::string::npos) << "the secret is never logged";
}

}  // namespace
}  // namespace pelluvia::servertest
