// Both HTTP clients (ours on sockets for the game, libcurl's for the server's sender) against a real
// server on an ephemeral loopback port: they must answer alike.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/http/CurlClient.h"
#include "platform/http/SocketClient.h"
#include "support/LoopbackListener.h"

namespace pelluvia::http {
namespace {

// Each test builds its own server. The constructor registers the routes, binds, starts the loop on
// a second thread and returns only once that loop is running, so Url() can be used at once.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"a\":1}", "application/json");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such code", "text/plain");
    });
    // The path is only a label: the route answers 429, and the tests expect "429 Too Many
    // Requests" for it.
    server_.Get("/teapot", [](const httplib::Request&, httplib::Response& res) {
      res.status = 429;
      res.set_content("slow down", "text/plain");
    });
    // The target is a bare path, so a client that follows it has to resolve "/hello" against the
    // host and port it asked first.
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/hello", 302);
    });
    // Redirects to itself, so a client that follows redirects gets out only by its own limit.
    server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/loop", 302);
    });
    server_.Get("/busy", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_header("Retry-After", "7");
      res.set_content("later", "text/plain");
    });
    // 2 MiB with a length header: refused as soon as the header says so.
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2 << 20, 'x'), "text/plain");
    });
    // 2 MiB in chunks, no length known: the cap must act while the body arrives.
    server_.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
      // The provider is called again and again with the count of body bytes already sent. Each
      // call adds 64 KiB, so 32 calls make the 2 MiB, and the next one sees offset 2097152 and
      // ends the body with done().
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= (2u << 20)) {
          sink.done();
          return true;
        }
        std::string chunk(64 * 1024, 'y');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // One request per connection, so a small pool never sits on idle kept-alive sockets.
    server_.set_keep_alive_max_count(1);
    // Binding comes before the thread starts, so port_ is fixed by the time anything calls Url();
    // the system picks a free port, which lets test runs share a machine.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop() before the loop runs would be lost and the join would hang.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // stop() makes listen_after_bind() return, which lets the join finish. The join cannot be left
    // out: destroying a std::thread that is still joinable ends the program.
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// A socket that listens and never accepts: the kernel completes the handshake, no reply ever comes.
class SilentServer {
 public:
  SilentServer() {
    fd_ = testing::ListenOnLoopback(port_);
  }
  // Closing the listener is also what frees the port for the refused-connection test.
  ~SilentServer() { close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Submits one request and drives Poll() until its reply arrives, so the polled path can be
// compared with Fetch(). The callback writes to a local without a lock; that holds because
// callbacks run inside Poll() on this same thread, which a test below checks.
Response PollUntilDone(Client& client, const Request& request) {
  std::optional<Response> got;
  client.Submit(request, [&](Response r) { got = std::move(r); });
  // Generous safety net only; the assertions below never depend on timing.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!got && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a timeout the caller gets a default Response and its own checks still run.
  EXPECT_TRUE(got.has_value()) << "no reply delivered for " << request.url;
  return got.value_or(Response{});
}

template <class T>
class HttpClientTest : public ::testing::Test {};
using Clients = ::testing::Types<SocketClient, CurlClient>;
// Instantiates every TYPED_TEST below once per client, with TypeParam as the client class, so an
// expectation added to one test binds both implementations.
TYPED_TEST_SUITE(HttpClientTest, Clients);

TYPED_TEST(HttpClientTest, BlockingAndPolledFetchAgree) {
  struct Case {
    const char* path;
    size_t maxBytes;
    long status;
    const char* error;  // exact text; empty for success
    const char* body;
  };
  // An HTTP error keeps its body and reports the code with its reason phrase. A reply over the cap
  // keeps status 200, since the header had already come, but loses its body: 2097152 bytes against
  // a cap of 1048576. A followed redirect shows only the final reply.
  const Case cases[] = {{"/hello", 1 << 20, 200, "", "{\"a\":1}"},
                        {"/missing", 1 << 20, 404, "404 Not Found", "no such code"},
                        {"/teapot", 1 << 20, 429, "429 Too Many Requests", "slow down"},
                        {"/moved", 1 << 20, 200, "", "{\"a\":1}"},
                        {"/big", 1 << 20, 200, "reply larger than 1048576 bytes", ""},
                        {"/stream", 1 << 20, 200, "reply larger than 1048576 bytes", ""}};
  LoopbackServer server;
  TypeParam client;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Request request{server.Url(c.path), c.maxBytes};
    // Both replies are fetched before the loop body runs: first the blocking one, then the polled
    // one. The polled client is shared by all the cases, so it must also stay usable after a
    // failed transfer.
    for (const Response& r : {TypeParam::Fetch(request), PollUntilDone(client, request)}) {
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(r.ok(), std::string(c.error).empty());
      EXPECT_EQ(r.body, c.body);
    }
  }
}

TYPED_TEST(HttpClientTest, StreamedBodyUnderTheCapArrivesWhole) {
  LoopbackServer server;
  // The cap is 4194304 bytes, twice what the route streams, so here the chunks have to be joined
  // without loss.
  Response r = TypeParam::Fetch({server.Url("/stream"), 4 << 20});
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.body.size(), 2u << 20);
}

TYPED_TEST(HttpClientTest, EndlessRedirectsFail) {
  LoopbackServer server;
  Response r = TypeParam::Fetch({server.Url("/loop")});
  EXPECT_FALSE(r.ok());
  // Only the word "redirect" is looked for, which leaves each client free to phrase the rest of
  // the message.
  EXPECT_NE(r.error.find("redirect"), std::string::npos) << r.error;
}

TYPED_TEST(HttpClientTest, RedirectsCanBeLeftUnfollowedAndSchemesLimited) {
  LoopbackServer server;
  // With following switched off, the 302 itself is the result, and its Location header comes back
  // as the server sent it, not resolved to a full URL.
  Request unfollowed{server.Url("/moved")};
  unfollowed.followRedirects = false;
  Response r = TypeParam::Fetch(unfollowed);
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.Header("location"), "/hello");
  Request httpsOnly{server.Url("/hello")};
  // The URL is plain http, so limiting the request to https must stop it before any reply: status
  // stays 0 and the body empty.
  httpsOnly.protocols = "https";
  r = TypeParam::Fetch(httpsOnly);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.body.empty());
}

TYPED_TEST(HttpClientTest, TheFinalRepliesHeadersAreKept) {
  LoopbackServer server;
  Response r = TypeParam::Fetch({server.Url("/busy")});
  EXPECT_EQ(r.status, 503);
  // The server sends "Retry-After" and the test asks in lower case, so the lookup must not depend
  // on the sender's spelling. Headers are kept for an error status too, and a name that was not
  // sent reads as an empty string.
  EXPECT_EQ(r.Header("retry-after"), "7");
  EXPECT_EQ(r.Header("content-type"), "text/plain");
  EXPECT_EQ(r.Header("x-none"), "");
}

TYPED_TEST(HttpClientTest, APeerCheckDecidesWhichAddressesAreReached) {
  LoopbackServer server;
  int asked = 0;
  Request refused{server.Url("/hello")};
  refused.allowPeer = [&asked](const sockaddr* address) {
    ++asked;
    // The server listens on an IPv4 address, so turning down AF_INET turns down the only address
    // there is.
    return address->sa_family != AF_INET;
  };
  TypeParam client;
  for (const Response& r : {TypeParam::Fetch(refused), PollUntilDone(client, refused)}) {
    EXPECT_TRUE(r.peerRefused);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
  }
  // Two fetches, two questions: a refused address is asked about once per request and not tried
  // again.
  EXPECT_EQ(asked, 2);
  Request allowed{server.Url("/hello")};
  allowed.allowPeer = [](const sockaddr*) { return true; };
  Response r = TypeParam::Fetch(allowed);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_FALSE(r.peerRefused);
  EXPECT_EQ(r.body, "{\"a\":1}");
}

TYPED_TEST(HttpClientTest, ServerThatNeverAnswersTimesOut) {
  SilentServer silent;
  // The last two values are time limits in seconds. The kernel accepts the connection, so what
  // runs out is the wait for a reply, not the connecting.
  Request request{silent.Url(), 1 << 20, 0.3, 0.3};
  TypeParam client;
  for (const Response& r : {TypeParam::Fetch(request), PollUntilDone(client, request)}) {
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
  }
}

TYPED_TEST(HttpClientTest, NothingButTheWebIsFetched) {
  // libcurl can read file URLs by itself, so this scheme has to be shut out on purpose; the socket
  // client must refuse it as well.
  Response r = TypeParam::Fetch({"file:///etc/passwd"});
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.body.empty());
}

TYPED_TEST(HttpClientTest, RefusedConnectionReportsTransportError) {
  int port;
  {
    SilentServer gone;  // take a free port, then close it
    port = std::stoi(gone.Url().substr(std::string("http://127.0.0.1:").size()));
  }
  Response r = TypeParam::Fetch({"http://127.0.0.1:" + std::to_string(port) + "/"});
  EXPECT_FALSE(r.ok());
  // Status 0 marks a failure with no HTTP reply behind it, unlike a 404, which also fails but
  // carries its code.
  EXPECT_EQ(r.status, 0);
}

TYPED_TEST(HttpClientTest, CallbacksRunOnlyInsidePollOnTheCallersThread) {
  LoopbackServer server;
  TypeParam client;
  int calls = 0;
  std::thread::id ranOn;
  client.Submit({server.Url("/hello")}, [&](Response) {
    ++calls;
    ranOn = std::this_thread::get_id();
  });
  // The reply may well have arrived by now; without Poll() it must still be waiting.
  Response probe = TypeParam::Fetch({server.Url("/hello")});
  // A successful probe shows the server is answering, so the zero below means the callback is held
  // back and not that nothing could have come.
  ASSERT_TRUE(probe.ok());
  EXPECT_EQ(calls, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // A reply already handed over must not be delivered again by a later Poll().
  client.Poll();
  EXPECT_EQ(calls, 1);
}

TYPED_TEST(HttpClientTest, ManyParallelRequestsEachAnswerOnce) {
  LoopbackServer server;
  TypeParam client;
  std::vector<int> calls(24, 0);
  for (size_t i = 0; i < calls.size(); ++i)
    client.Submit({server.Url(i % 2 ? "/hello" : "/missing")}, [&calls, i](Response r) {
      ++calls[i];
      EXPECT_EQ(r.ok(), i % 2 == 1) << r.error;
    });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Counts the slots that hold exactly 1. A slot answered twice drops out of the count again, and
  // the check after the loop reports it.
  while (std::count(calls.begin(), calls.end(), 1) < static_cast<long>(calls.size()) &&
         std::chrono::steady_clock::now() < deadline) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int c : calls) EXPECT_EQ(c, 1);
}

TYPED_TEST(HttpClientTest, DecodeRunsOnTheWorkerAndItsFailureFailsTheRequest) {
  LoopbackServer server;
  TypeParam client;
  struct Case {
    std::function<std::shared_ptr<const void>(std::string_view)> decode;
    bool ok;
  };
  const auto caller = std::this_thread::get_id();
  std::vector<Case> cases = {
      {[caller](std::string_view body) -> std::shared_ptr<const void> {
         // Returning null counts as a failed decode, so running on the wrong thread turns into a
         // failed request that the ok() check below catches.
         if (std::this_thread::get_id() == caller) return nullptr;  // must not run on the caller's thread
         return std::make_shared<const size_t>(body.size());
       },
       true},
      {[](std::string_view) -> std::shared_ptr<const void> { return nullptr; }, false},
      {[](std::string_view) -> std::shared_ptr<const void> { throw std::runtime_error("bad"); }, false},
  };
  for (const Case& c : cases) {
    Request request{server.Url("/hello")};
    request.decode = c.decode;
    Response r = PollUntilDone(client, request);
    EXPECT_EQ(r.ok(), c.ok) << r.error;
    if (c.ok) {
      // The body {"a":1} is 7 bytes long. A shared_ptr to const void does not tell its type, so
      // the cast must name exactly what the decoder stored.
      EXPECT_EQ(*std::static_pointer_cast<const size_t>(r.decoded), 7u);
    } else {
      EXPECT_EQ(r.error, "the reply could not be decoded");
    }
  }
  // Failed transfers never reach the decoder.
  Request missing{server.Url("/missing")};
  bool decoded = false;
  missing.decode = [&decoded](std::string_view) -> std::shared_ptr<const void> {
    decoded = true;
    return nullptr;
  };
  // The HTTP error has to survive as it is, not be replaced by the message about decoding.
  EXPECT_EQ(PollUntilDone(client, missing).error, "404 Not Found");
  EXPECT_FALSE(decoded);
}

TYPED_TEST(HttpClientTest, WaitIdleThenPollDeliversEveryReply) {
  LoopbackServer server;
  TypeParam client;
  EXPECT_TRUE(client.WaitIdle(0));  // nothing submitted
  int calls = 0;
  for (int i = 0; i < 5; ++i) client.Submit({server.Url("/hello")}, [&](Response r) { calls += r.ok(); });
  // WaitIdle() waits for the transfers but runs no callbacks, so the count is still 0 afterwards;
  // one Poll() then delivers all five replies.
  ASSERT_TRUE(client.WaitIdle(30));
  EXPECT_EQ(calls, 0);
  client.Poll();
  EXPECT_EQ(calls, 5);
}

TYPED_TEST(HttpClientTest, WaitIdleGivesUpOnATransferStillRunning) {
  SilentServer silent;
  TypeParam client;
  // Limits of 60 seconds lie far beyond the 0.2 second wait, so the transfer cannot have ended by
  // timing out when WaitIdle() gives up.
  client.Submit({silent.Url(), 1 << 20, 60, 60}, [](Response) {});
  EXPECT_FALSE(client.WaitIdle(0.2));
}

TYPED_TEST(HttpClientTest, DestroyingWithTransfersInFlightDropsThem) {
  SilentServer silent;
  bool called = false;
  {
    TypeParam client;
    // The flag lives outside the client's scope, so it can still be read after the client is gone;
    // a dropped transfer gets no callback at all, not even one with an error.
    client.Submit({silent.Url(), 1 << 20, 60, 60}, [&](Response) { called = true; });
    client.Poll();
  }  // must return without waiting for the 60 s timeout
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace pelluvia::http
