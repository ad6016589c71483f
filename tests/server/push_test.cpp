// Reminders for the browser game by Web Push, over real HTTP: the server takes a browser's
// schedule and sends each reminder when its time comes to a push service on loopback, which
// decrypts it with the subscription's private key and checks the VAPID token's signature.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "FakePushService.h"
#include "RawHttp.h"
#include "ServerTestSupport.h"
#include "push/Base64Url.h"

namespace pelluvia::servertest {
namespace {

using nlohmann::json;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// The kind groups reminders: it is sent as the push's topic, and of several overdue ones of a kind
// only the latest goes out.
json Reminder(int64_t at, const std::string& text, const std::string& kind, const std::string& title = "Pelluvia") {
  return {{"at", at}, {"title", title}, {"text", text}, {"kind", kind}};
}

// A list, also of one (a braced json of one json would be that one).
std::string Schedule(const json& subscription, const std::vector<json>& reminders) {
  // With no reminders this writes an empty list, which the server takes as clearing the schedule.
  return json{{"subscription", subscription}, {"reminders", json(reminders)}}.dump();
}

// The fake push service is on loopback over plain http, which the server refuses without the first
// setting. The short polling interval keeps the waits in these tests short.
const std::vector<std::string> kPushArgs{"--push-allow-loopback", "--push-poll-ms", "100",
                                         "--vapid-subject", "mailto:ops@example.org"};

// Output that is not JSON gives a discarded value here instead of an exception from the parser.
json PushStats(const TestStore& store) {
  const CommandResult r = store.Admin({"push", "stats"});
  return json::parse(r.out, nullptr, false);
}

// A push that could not be decrypted, or has no text, still gets an entry, so it shows in a
// comparison instead of being skipped.
std::vector<std::string> Texts(const std::vector<FakePushService::Push>& pushes) {
  std::vector<std::string> texts;
  for (const auto& p : pushes) texts.push_back(p.payload.is_object() ? p.payload.value("text", "?") : "(undecrypted)");
  return texts;
}

// Empty when the server does not answer with 200.
std::string PublicKeyOf(const ServerProcess& server) {
  const http::Response r = Get(server.root() + "push/vapid_public_key");
  return r.status == 200 ? json::parse(r.body).value("key", "") : "";
}

using PushTest = BackendTest;

TEST_P(PushTest, DeliversEachReminderOnTimeEncryptedToItsBrowserAndSigned) {
  FakePushService service;
  auto server = store().Start(kPushArgs);
  const std::string key = PublicKeyOf(*server);
  // The point has 65 bytes, or 520 bits; at 6 bits a character that takes 87 characters without
  // padding.
  ASSERT_EQ(key.size(), 87u) << "an uncompressed P-256 point, base64url";

  // Taken once the server is up, so that starting it does not use up the delays of one and two
  // seconds.
  const int64_t now = Now();
  const json a = service.Subscribe("a");
  const json b = service.Subscribe("b");
  ASSERT_EQ(Post(server->root() + "push/schedule",
                 Schedule(a, {Reminder(now + 1, "くらげが餌を欲しがっています。", "hunger"),
                              Reminder(now + 2, "Water quality has become worse.", "water")}))
                .status,
            204);
  // An empty title and an empty kind are accepted, and come back unchanged in the payload below.
  ASSERT_EQ(Post(server->root() + "push/schedule", Schedule(b, {Reminder(now + 1, "Remember...", "", "")})).status, 204);

  // Two for a and one for b.
  ASSERT_TRUE(Eventually([&] { return service.pushes().size() >= 3; })) << service.pushes().size();
  // The texts differ, so each one finds its own due time.
  const std::map<std::string, int64_t> dueAt{{"くらげが餌を欲しがっています。", now + 1},
                                              {"Water quality has become worse.", now + 2},
                                              {"Remember...", now + 1}};
  for (const auto& p : service.pushes()) {
    EXPECT_EQ(p.problem, "") << p.id;
    ASSERT_TRUE(p.payload.is_object()) << p.id;
    const std::string text = p.payload["text"];
    ASSERT_TRUE(dueAt.count(text)) << text;
    // Only the early side is checked; on a loaded machine a push may well be late.
    EXPECT_GE(p.receivedAt, dueAt.at(text)) << "never before its time: " << text;
    EXPECT_EQ(p.publicKey, key) << "signed with the key browsers subscribe with";
    EXPECT_EQ(p.claims["sub"], "mailto:ops@example.org");
    // The push service may hold the message for 86400 seconds, one day, for a browser that is
    // offline.
    EXPECT_EQ(p.ttl, "86400");
    EXPECT_EQ(p.topic, p.payload["kind"]) << "a newer push of a kind replaces the older one held";
  }
  // These two are due a second apart, so their order is fixed and can be compared.
  EXPECT_EQ(Texts(service.pushesTo("a")),
            (std::vector<std::string>{"くらげが餌を欲しがっています。", "Water quality has become worse."}));
  const auto toB = service.pushesTo("b");
  ASSERT_EQ(toB.size(), 1u);
  EXPECT_EQ(toB[0].payload, (json{{"title", ""}, {"text", "Remember..."}, {"kind", ""}}));
  // The push reaches the service before the server has its answer and can remove the reminder, so
  // the count has to be waited for.
  EXPECT_TRUE(Eventually([&] { return PushStats(store())["reminders"] == 0; })) << PushStats(store());
  EXPECT_EQ(PushStats(store())["subscriptions"], 0) << "nothing is kept once a schedule is done";
}

TEST_P(PushTest, ANewScheduleReplacesTheOldOneAndAnEmptyOneClearsIt) {
  FakePushService service;
  auto server = store().Start(kPushArgs);
  const std::string url = server->root() + "push/schedule";
  const int64_t now = Now();
  const json a = service.Subscribe("a");
  const json b = service.Subscribe("b");
  const json c = service.Subscribe("c");
  // Nothing is due for 2 s, time enough for the count below on a loaded machine.
  ASSERT_EQ(Post(url, Schedule(a, {Reminder(now + 3, "old", "hunger"), Reminder(now + 3, "old too", "water")})).status, 204);
  // Replaces the whole schedule, not just the matching kind: "old too" has to go although no new
  // water reminder comes in its place.
  ASSERT_EQ(Post(url, Schedule(a, {Reminder(now + 3, "new", "hunger")})).status, 204);
  ASSERT_EQ(Post(url, Schedule(b, {Reminder(now + 3, "cleared", "hunger")})).status, 204);
  ASSERT_EQ(Post(url, Schedule(b, {})).status, 204);
  ASSERT_EQ(Post(url, Schedule(c, {Reminder(now + 4, "later", "weekly")})).status, 204);
  // The two are a and c: replacing keeps one subscription for a, and clearing b's reminders
  // removes b's subscription too.
  EXPECT_EQ(PushStats(store())["subscriptions"], 2);
  // Reminders go out in their order: once c's has come, a's and b's would have too.
  ASSERT_TRUE(Eventually([&] { return !service.pushesTo("c").empty(); }));
  EXPECT_EQ(Texts(service.pushesTo("a")), std::vector<std::string>{"new"});
  // Read only after c's push, which is due a second later than b's would have been; checked
  // earlier, an empty list would prove nothing.
  EXPECT_TRUE(service.pushesTo("b").empty());
}

TEST_P(PushTest, TheScheduleOutlivesARestartAndTheCatchUpSendsOnlyTheLatestOfEachKind) {
  FakePushService service;
  const int64_t now = Now();
  const json a = service.Subscribe("a");
  {
    // The inner block ends this server before the next one starts on the same store. It has to be
    // stopped before now + 2, when the first reminder is due.
    auto server = store().Start(kPushArgs);
    ASSERT_EQ(Post(server->root() + "push/schedule",
                   Schedule(a, {Reminder(now + 2, "hungry", "hunger"), Reminder(now + 3, "hungrier", "hunger"),
                                Reminder(now + 4, "starving", "hunger"), Reminder(now + 3, "dirty water", "water"),
                                Reminder(now + 3600, "remember", "weekly")}))
                  .status,
              204);
    EXPECT_EQ(server->Stop(), 0);
  }
  while (Now() <= now + 4) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Shows that the server stopped in time: no reminder left before the restart, so all that
  // arrives later comes from the stored schedule.
  ASSERT_TRUE(service.pushes().empty());
  auto server = store().Start(kPushArgs);
  // Four reminders are overdue by now, three of hunger and one of water, which makes one push for
  // each kind.
  ASSERT_TRUE(Eventually([&] { return service.pushes().size() >= 2; }));
  auto texts = Texts(service.pushesTo("a"));
  // Sorted because the order between the two kinds is not what this test is about.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"dirty water", "starving"}));
  // Of five reminders only the weekly one may remain: the two hunger reminders passed over are
  // removed as well, not kept for a later round.
  EXPECT_TRUE(Eventually([&] { return PushStats(store())["reminders"] == 1; })) << PushStats(store());
  const json stats = PushStats(store());
  EXPECT_EQ(stats["subscriptions"], 1) << stats;
  // The weekly reminder still lies ahead, so there is a next time to report.
  EXPECT_FALSE(stats["next_at"].is_null());
}

TEST_P(PushTest, ASubscriptionThePushServiceNoLongerKnowsIsDropped) {
  FakePushService service;
  auto server = store().Start(kPushArgs);
  const int64_t now = Now();
  const json a = service.Subscribe("a");
  // 410 Gone means the subscription has ended for good, so trying again would be pointless.
  service.Answer("a", {410});
  ASSERT_EQ(Post(server->root() + "push/schedule",
                 Schedule(a, {Reminder(now + 1, "hungry", "hunger"), Reminder(now + 3600, "remember", "weekly")}))
                .status,
            204);
  // The weekly reminder an hour ahead has to go together with the subscription, and not wait for a
  // refusal of its own.
  ASSERT_TRUE(Eventually([&] { return PushStats(store())["subscriptions"] == 0; })) << PushStats(store());
  EXPECT_EQ(PushStats(store())["reminders"], 0);
  // The refused push was not repeated.
  EXPECT_EQ(service.pushesTo("a").size(), 1u);
}

TEST_P(PushTest, ABusyPushServiceIsTriedAgainAfterTheTimeItAsks) {
  FakePushService service;
  auto server = store().Start(kPushArgs);
  const json a = service.Subscribe("a");
  // The answers are used in turn, one for each push that arrives: 429 for the first, 503 for the
  // second.
  service.Answer("a", {429, 503});
  // Due at once, so the first try comes with the next poll.
  ASSERT_EQ(Post(server->root() + "push/schedule", Schedule(a, {Reminder(Now(), "hungry", "hunger")})).status, 204);
  ASSERT_TRUE(Eventually([&] { return !service.pushesTo("a").empty(); }));
  EXPECT_TRUE(Eventually([&] { return PushStats(store())["retrying"] == 1; })) << "kept, to be tried again";
  // 429 with Retry-After: 1, then a 503 without one: the next try waits longer than a test does.
  ASSERT_TRUE(Eventually([&] { return service.pushesTo("a").size() >= 2; }));
  const auto pushes = service.pushesTo("a");
  // The times are whole seconds, and the service asked for a wait of one.
  EXPECT_GE(pushes[1].receivedAt, pushes[0].receivedAt + 1);
  EXPECT_EQ(pushes[1].problem, "");
  EXPECT_EQ(pushes[1].status, 503);
  // Both must hold in the same moment: the reminder is still waiting for another try, yet not due,
  // because its next time lies ahead.
  EXPECT_TRUE(Eventually([&] { return PushStats(store())["retrying"] == 1 && PushStats(store())["due_now"] == 0; }));
  // Two refusals have not cost the reminder its place in the store.
  EXPECT_EQ(PushStats(store())["reminders"], 1);
}

TEST_P(PushTest, ARetryAfterDateIsHonouredLikeSeconds) {
  FakePushService service;
  auto server = store().Start(kPushArgs);
  const json a = service.Subscribe("a");
  // Two seconds ahead as an HTTP-date: read as absent, the next try would wait the sender's own
  // back-off, longer than a test does.
  const std::time_t at = std::time(nullptr) + 2;
  std::tm utc{};
  gmtime_r(&at, &utc);
  // The date takes 29 characters and the terminating zero, as in "Wed, 21 Oct 2026 07:29:30 GMT".
  char date[64];
  // The names must be English; %a and %b give that in the "C" locale, which a program has until it
  // sets another.
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  service.Answer("a", {429}, std::string(date));
  ASSERT_EQ(Post(server->root() + "push/schedule", Schedule(a, {Reminder(Now(), "hungry", "hunger")})).status, 204);
  // The second push can come in time only if the date was read; see the back-off above.
  ASSERT_TRUE(Eventually([&] { return service.pushesTo("a").size() >= 2; })) << date;
  const auto pushes = service.pushesTo("a");
  // One second and not two: part of the two seconds passes before the first push arrives, and the
  // date has no fractions.
  EXPECT_GE(pushes[1].receivedAt, pushes[0].receivedAt + 1);
  // The one prepared answer is used up, so the service accepts the next push as usual.
  EXPECT_EQ(pushes[1].status, 201);
}

TEST_P(PushTest, AnOlderReminderWaitingToBeTriedAgainNeverFollowsANewerOneOfItsKind) {
  FakePushService service;
  auto server = store().Start(kPushArgs);
  const json a = service.Subscribe("a");
  // The last argument is the wait asked for, 4 s, which goes past the newer reminder's time at now
  // + 2.
  service.Answer("a", {429}, 4);
  const int64_t now = Now();
  ASSERT_EQ(Post(server->root() + "push/schedule",
                 Schedule(a, {Reminder(now, "hungry", "hunger"), Reminder(now + 2, "starving", "hunger")}))
                .status,
            204);
  // "hungry" is refused for 4 s and "starving" delivered meanwhile: the older one then goes unsent
  // (it would replace the newer one's notification with less).
  ASSERT_TRUE(Eventually([&] { return PushStats(store())["reminders"] == 0; })) << PushStats(store());
  const auto pushes = service.pushesTo("a");
  ASSERT_FALSE(pushes.empty());
  // The last push decides what the player is left with, so it has to be the newer reminder.
  EXPECT_EQ(pushes.back().payload.value("text", ""), "starving");
  EXPECT_EQ(pushes.back().status, 201);
  // Usually "hungry" is refused and "starving" accepted. If the server first looks when both are
  // due, only "starving" goes out, is refused and is sent again; that makes two pushes as well.
  EXPECT_LE(pushes.size(), 2u) << "hungry was tried once at most";
}

TEST_P(PushTest, TwoServersOnOneDatabaseSendEachReminderOnce) {
  if (GetParam() != Backend::kPostgres) GTEST_SKIP() << "several servers share PostgreSQL";
  FakePushService service;
  // Both servers poll every 100 ms, so they look for the same due reminders at nearly the same
  // time.
  auto first = store().Start(kPushArgs);
  auto second = store().Start(kPushArgs);
  EXPECT_EQ(PublicKeyOf(*first), PublicKeyOf(*second)) << "one key file for both";
  const int64_t now = Now();
  constexpr int kBrowsers = 40;
  for (int i = 0; i < kBrowsers; ++i) {
    const std::string id = "b" + std::to_string(i);
    // Odd numbers go in through the first server and even ones through the second, 20 each, all
    // due in the same second.
    const ServerProcess& via = i % 2 ? *first : *second;
    ASSERT_EQ(Post(via.root() + "push/schedule", Schedule(service.Subscribe(id), {Reminder(now + 1, id, "hunger")})).status,
              204);
  }
  // Both logs are added to a failure, since either server may hold the cause.
  ASSERT_TRUE(Eventually([&] { return PushStats(store())["reminders"] == 0; }))
      << PushStats(store()) << ReadFile(first->logPath()) << ReadFile(second->logPath());
  std::map<std::string, int> received;
  for (const auto& p : service.pushes()) {
    EXPECT_EQ(p.problem, "");
    ++received[p.id];
  }
  // Forty different ids means that none was lost; the counts below show that none was sent twice.
  EXPECT_EQ(received.size(), static_cast<size_t>(kBrowsers));
  for (const auto& [id, count] : received) EXPECT_EQ(count, 1) << id;
}

PELLUVIA_ON_EVERY_BACKEND(PushTest);

class PushInputTest : public ::testing::Test {
 protected:
  // One backend is enough for these tests, which are about the requests and the sending; each test
  // gets a store of its own.
  TestStore store_{Backend::kSqlite};
};

TEST_F(PushInputTest, RefusesSchedulesThatAreNotTheGames) {
  FakePushService service;
  std::vector<std::string> args = kPushArgs;
  // The table below makes many posts from one address. A limit of 3 would answer the fourth with
  // 429, so here 0 has to switch the limit off.
  args.insert(args.end(), {"--push-limit", "0"});
  auto server = store_.Start(args);
  const std::string url = server->root() + "push/schedule";
  const int64_t now = Now();
  const json sub = service.Subscribe("a");
  // Starts from a fresh valid body and changes one thing in it, so a refusal can only come from
  // that change.
  auto with = [&](const std::function<void(json&)>& change) {
    json body = json::parse(Schedule(sub, {Reminder(now + 60, "hungry", "hunger")}));
    change(body);
    return body.dump();
  };
  json other = service.Subscribe("b");
  // Decoded, changed and encoded again, the key keeps its length and its alphabet. Only a check
  // that the point lies on the curve can refuse it.
  std::string offCurve = *::pelluvia::server::Base64UrlDecode(other["keys"]["p256dh"].get<std::string>());
  offCurve[64] ^= 1;
  const std::string offCurveKey = ::pelluvia::server::Base64UrlEncode(offCurve);
  // The bodies are built here, as the table is filled, and sent unchanged by the loop. Where a row
  // is about size, the value is otherwise well formed, so its length or count is the reason for
  // refusal.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "{"},
      {"an array", "[]"},
      {"no subscription", with([](json& b) { b.erase("subscription"); })},
      {"no reminders", with([](json& b) { b.erase("reminders"); })},
      {"reminders not a list", with([](json& b) { b["reminders"] = "soon"; })},
      {"no endpoint", with([](json& b) { b["subscription"].erase("endpoint"); })},
      {"endpoint not an address", with([](json& b) { b["subscription"]["endpoint"] = "javascript:alert(1)"; })},
      {"endpoint with a user", with([](json& b) { b["subscription"]["endpoint"] = "http://u@127.0.0.1:1/x"; })},
      {"endpoint too long",
       with([](json& b) { b["subscription"]["endpoint"] = "https://push.example.net/" + std::string(3000, 'a'); })},
      {"no keys", with([](json& b) { b["subscription"].erase("keys"); })},
      {"p256dh short", with([](json& b) { b["subscription"]["keys"]["p256dh"] = "BCVxsr7N_eNgVRqvHtD0zTZsEc6"; })},
      {"p256dh not base64url", with([](json& b) { b["subscription"]["keys"]["p256dh"] = std::string(87, '*'); })},
      {"p256dh off the curve", with([&](json& b) { b["subscription"]["keys"]["p256dh"] = offCurveKey; })},
      {"auth of 8 bytes", with([](json& b) { b["subscription"]["keys"]["auth"] = "AAAAAAAAAAA"; })},
      {"33 reminders",
       with([&](json& b) { b["reminders"] = json(std::vector<json>(33, Reminder(now + 60, "x", "hunger"))); })},
      {"time as text", with([](json& b) { b["reminders"][0]["at"] = "tomorrow"; })},
      {"time with a fraction", with([&](json& b) { b["reminders"][0]["at"] = now + 60.5; })},
      {"time a year and more ahead", with([&](json& b) { b["reminders"][0]["at"] = now + 401 * 86'400; })},
      {"time weeks ago", with([&](json& b) { b["reminders"][0]["at"] = now - 8 * 86'400; })},
      {"no text", with([](json& b) { b["reminders"][0].erase("text"); })},
      {"empty text", with([](json& b) { b["reminders"][0]["text"] = ""; })},
      {"text too long", with([](json& b) { b["reminders"][0]["text"] = std::string(1025, 'a'); })},
      {"title too long", with([](json& b) { b["reminders"][0]["title"] = std::string(129, 'a'); })},
      {"control in text", with([](json& b) { b["reminders"][0]["text"] = "a\nb"; })},
      {"kind with a blank", with([](json& b) { b["reminders"][0]["kind"] = "hunger now"; })},
      {"kind too long", with([](json& b) { b["reminders"][0]["kind"] = std::string(33, 'k'); })},
      {"kind a number", with([](json& b) { b["reminders"][0]["kind"] = 3; })},
      {"too deep", with([](json& b) { b["reminders"][0]["title"] = json{{"a", {{"b", "c"}}}}; })},
  };
  // Exactly 400: a server error or a rate limit would not count as a proper refusal.
  for (const auto& [what, body] : cases) EXPECT_EQ(Post(url, body).status, 400) << what;
  EXPECT_EQ(PushStats(store_)["subscriptions"], 0);
  // The unchanged body is accepted, so the refusals above were not caused by something they all
  // share.
  EXPECT_EQ(Post(url, with([](json&) {})).status, 204) << "the game's own still passes";
  EXPECT_EQ(Post(url, with([](json& b) { b["reminders"][0].erase("kind"); })).status, 204) << "a kind is optional";
  // One and not two: both accepted posts carry the same subscription, and the second replaced the
  // first. It is due only in a minute, so it is still there to be counted.
  EXPECT_EQ(PushStats(store_)["reminders"], 1);
}

TEST_F(PushInputTest, TooBigChunkedOrAWrongMethodIsRefusedUnread) {
  auto server = store_.Start(kPushArgs);
  struct Case {
    const char* what;
    std::string request;
    std::string status;
  };
  // Written out by hand, as a client library would set the headers itself. The first request
  // announces 40000 bytes and sends none, so the server has to answer from the header alone.
  const Case cases[] = {
      {"over the limit", "POST /push/schedule HTTP/1.1\r\nHost: x\r\nContent-Length: 40000\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"chunked", "POST /push/schedule HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
       "HTTP/1.1 411 Length Required"},
      {"GET", "GET /push/schedule HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"POST to the key", "POST /push/vapid_public_key HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}",
       "HTTP/1.1 405 Method Not Allowed"},
  };
  for (const Case& c : cases) {
    const RawReply reply = RawExchange(server->port(), c.request);
    // Compares the status line only, up to the first line break. An empty reply gives an empty
    // string and fails the comparison.
    EXPECT_EQ(reply.bytes.substr(0, reply.bytes.find("\r\n")), c.status) << c.what;
  }
}

TEST_F(PushInputTest, LimitsSchedulesPerClientAddress) {
  FakePushService service;
  std::vector<std::string> args = kPushArgs;
  args.insert(args.end(), {"--push-limit", "3"});
  auto server = store_.Start(args);
  // An empty schedule is valid and leaves nothing to send, so only the number of requests matters.
  const std::string body = Schedule(service.Subscribe("a"), {});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post(server->root() + "push/schedule", body).status, 204) << i;
  // The fourth request, one over the limit of 3. It uses a plain client because the Retry-After
  // header is needed.
  httplib::Client client("127.0.0.1", server->port());
  auto refused = client.Post("/push/schedule", body, "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 429);
  EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
}

// A listening socket that counts the connections made to it.
class CountingListener {
 public:
  CountingListener() {
    // Non-blocking, so accept returns at once if a connection has gone again between poll and
    // accept; otherwise the thread could hang and the destructor with it.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    // The port stays 0, which lets the system pick a free one; getsockname below reads which it
    // was.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 16);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket is listening and the port is known.
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // Wakes every 50 ms without a connection to look at stop_, so the destructor waits no
        // longer than about that.
        if (poll(&p, 1, 50) <= 0) continue;
        const int c = accept(fd_, nullptr, nullptr);
        if (c >= 0) {
          ++accepted_;
          // Closed at once: only the fact that someone connected matters, not what they send.
          close(c);
        }
      }
    });
  }
  ~CountingListener() {
    // The order matters: the flag ends the loop, join waits for it, and only then is the socket
    // closed, as the thread uses it until the end.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  // This flag and the counter are shared between the test and the thread, hence atomic.
  std::atomic<bool> stop_ = false;
  std::atomic<int> accepted_ = 0;
  std::thread thread_;
};

TEST_F(PushInputTest, WithoutTheTestSettingOnlyHttpsEndpointsOnPublicAddressesAreReached) {
  FakePushService service;
  CountingListener listener;
  // Started without kPushArgs, so loopback is not allowed.
  auto server = store_.Start({"--push-poll-ms", "100"});
  const std::string url = server->root() + "push/schedule";
  json sub = service.Subscribe("a");
  const int64_t now = Now();
  // The fake service's own endpoint is plain http and is refused when the schedule is posted.
  EXPECT_EQ(Post(url, Schedule(sub, {Reminder(now, "hungry", "hunger")})).status, 400) << "http";
  // An address and a name that resolves to one. Both endpoints are well formed and so accepted
  // with 204; the refusal comes only when the push is to be sent.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    // The listener's port, so that any attempt to connect would be counted.
    sub["endpoint"] = "https://" + host + ":" + std::to_string(listener.port()) + "/push/a";
    EXPECT_EQ(Post(url, Schedule(sub, {Reminder(now, "hungry", "hunger")})).status, 204) << host;
    // The subscription is dropped, not kept for another try; waiting for that also makes sure the
    // sending was attempted before the count is read.
    ASSERT_TRUE(Eventually([&] { return PushStats(store_)["subscriptions"] == 0; })) << host;
  }
  EXPECT_EQ(listener.accepted(), 0) << "loopback is never connected to";
  // Stopped first, so that the log is complete when it is read.
  server->Stop();
  EXPECT_NE(ReadFile(server->logPath()).find("not one this request may reach"), std::string::npos);
  EXPECT_EQ(ReadFile(server->logPath()).find("/push/a"), std::string::npos) << "endpoints stay out of the log";
}

TEST_F(PushInputTest, TheKeyIsMadeOnceKeptPrivateAndNeverBuiltIn) {
  std::string key;
  {
    // No push settings are given: the key is made even so.
    auto server = store_.Start();
    key = PublicKeyOf(*server);
    EXPECT_FALSE(key.empty());
  }
  struct stat st {};
  ASSERT_EQ(stat((store_.dir() + "/vapid.pem").c_str(), &st), 0);
  // The mask leaves out the bits for the file type and compares the permissions only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // This server is a temporary and ends with the statement, before the next one starts on the same
  // store.
  EXPECT_EQ(PublicKeyOf(*store_.Start()), key) << "the same key after a restart";
  TestStore another(Backend::kSqlite);
  EXPECT_NE(PublicKeyOf(*another.Start()), key) << "each server makes its own";
  // With push switched off, the key's path is unknown and the schedule path takes no POST.
  auto off = store_.Start({"--no-push"});
  EXPECT_EQ(Get(off->root() + "push/vapid_public_key").status, 404);
  EXPECT_EQ(Post(off->root() + "push/schedule", "{}").status, 405) << "as for any path without a POST";
}

}  // namespace
}  // namespace pelluvia::servertest
