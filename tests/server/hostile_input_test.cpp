// Requests no game sends: other methods, bodies, oversized or slow heads. The server answers with a
// refusal, closes when the rest of the connection cannot be trusted, and keeps serving others.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "RawHttp.h"
#include "ServerTestSupport.h"

namespace pelluvia::servertest {
namespace {

// Each test gets a store and a server process of its own, started in SetUp, and talks to it over
// loopback. Most send raw bytes, because an HTTP client library would not produce malformed heads,
// then check the status line and whether the server closed the connection. Several finish with an
// ordinary health request to the same process, which shows that the refusals left it serving. The
// store is declared before the server, so at destruction the server object goes first.
class HostileInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<TestStore>(Backend::kSqlite);
    // The tests rely on both options: the 1000 ms head limit is what cuts the trickled head, and
    // the URL is the exact Location the redirect test expects.
    server_ = store_->Start({"--header-timeout-ms", "1000", "--other-apps-url", "https://example.org/apps"});
  }
  int port() { return server_->port(); }
  std::unique_ptr<TestStore> store_;
  std::unique_ptr<ServerProcess> server_;
};

// With no CRLF in the reply, find gives npos and substr returns everything, so an empty reply
// compares as "" and fails against any expected status.
std::string StatusLine(const std::string& bytes) { return bytes.substr(0, bytes.find("\r\n")); }

TEST_F(HostileInputTest, RefusesWhatNoRouteTakes) {
  std::string manyHeaders = "GET /health HTTP/1.1\r\nHost: x\r\n";
  // With Host this makes 71 header lines but only 723 bytes, so the number of headers is what gets
  // refused, not their size.
  for (int i = 0; i < 70; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
  manyHeaders += "\r\n";
  struct Case {
    const char* what;
    std::string request;
    std::string status;
    // Set in every row; the accepted HEAD row meets it by sending Connection: close itself.
    bool closes;
  };
  // The rows also pin which check wins: the POST carries a body yet expects 405, not 413, so the
  // method is judged before the length. HEAD is accepted for the notices but not for a redeem,
  // which would spend a code.
  const Case cases[] = {
      {"POST", "POST /dataTransfer_add HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd", "HTTP/1.1 405 Method Not Allowed", true},
      {"PUT", "PUT / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", true},
      {"DELETE", "DELETE / HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", true},
      // No route here takes a body: any announced one is too large, refused before it is read.
      {"GET with a body", "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n0123456789",
       "HTTP/1.1 413 Payload Too Large", true},
      {"300 MB body announced", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 314572800\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large", true},
      {"300 MB body asking to continue",
       "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 314572800\r\nExpect: 100-continue\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large", true},
      {"length not a number", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 12a\r\n\r\n", "HTTP/1.1 400 Bad Request",
       true},
      {"two lengths", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\n",
       "HTTP/1.1 400 Bad Request", true},
      {"GET chunked", "GET /health HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       "HTTP/1.1 400 Bad Request", true},
      {"HEAD of a redeem", "HEAD /dataTransfer_get?code=AAAA-AAAA-AAAA HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed", true},
      {"too many headers", manyHeaders, "HTTP/1.1 431 Request Header Fields Too Large", true},
      {"header flood", "GET / HTTP/1.1\r\nHost: x\r\n" + std::string(40, 'X') + ": " + std::string(60000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large", true},
      {"one header line too long", "GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large", true},
      {"head over 24 KiB in short lines", "GET / HTTP/1.1\r\n" + [] {
         // 60 lines of about 508 bytes come to 30,470 bytes, past 24,576, while each line stays
         // far below the 9,000-byte one refused above.
         std::string h;
         for (int i = 0; i < 60; ++i) h += "X-" + std::to_string(i) + ": " + std::string(500, 'a') + "\r\n";
         return h;
       }() + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large", true},
      // Whatever the size, the answer is a status line, not a dropped connection.
      {"request line too long", "GET /?" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414 URI Too Long",
       true},
      {"request line of 100 KiB", "GET /?" + std::string(100 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 414 URI Too Long", true},
      {"request line of 4 MiB", "GET /?" + std::string(4 << 20, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 414 URI Too Long", true},
      {"HEAD of the notices", "HEAD / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", true},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rest; the label tells which
  // row it was.
  for (const Case& c : cases) {
    const RawReply reply = RawExchange(port(), c.request);
    EXPECT_EQ(StatusLine(reply.bytes), c.status) << c.what;
    EXPECT_EQ(reply.bytes.find("100 Continue"), std::string::npos) << c.what;
    if (c.closes) {
      EXPECT_TRUE(reply.closedByServer) << c.what;
    }
  }
  EXPECT_EQ(Get(server_->root() + "health").status, 200);
}

TEST_F(HostileInputTest, BodyBytesAreNeverTakenAsANextRequest) {
  // The "body" is a complete request of its own: it must not be served.
  const std::string smuggled = "GET /adType_index HTTP/1.1\r\nHost: x\r\n\r\n";
  const RawReply reply = RawExchange(
      port(), "GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" + smuggled);
  EXPECT_EQ(StatusLine(reply.bytes), "HTTP/1.1 413 Payload Too Large");
  // "banner_type" appears in the answer to /adType_index, as the pipelining test below shows, so
  // its absence means the 39 body bytes were not run as a request.
  EXPECT_EQ(reply.bytes.find("banner_type"), std::string::npos) << reply.bytes;
  EXPECT_TRUE(reply.closedByServer);
}

TEST_F(HostileInputTest, PipelinedRequestsAreServedInOrder) {
  // Only the second request asks to close, so the connection has to survive the first answer.
  const RawReply reply = RawExchange(port(),
                                     "GET /health HTTP/1.1\r\nHost: x\r\n\r\n"
                                     "GET /adType_index HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(StatusLine(reply.bytes), "HTTP/1.1 200 OK");
  EXPECT_NE(reply.bytes.find("banner_type"), std::string::npos) << reply.bytes;
}

TEST_F(HostileInputTest, AHeadThatTricklesInIsCutOff) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port()));
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  timeval wait{15, 0};  // a server that never cuts fails here instead of hanging
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // One byte every 100 ms would take 10 s for this head; the server allows 1 s for a whole head.
  const std::string head = "GET /health HTTP/1.1\r\nX-Slow: " + std::string(60, 'a') + "\r\n\r\n";
  bool cut = false;
  for (char c : head) {
    // A send can still succeed just after the peer has closed; the failure shows on a later byte.
    // MSG_NOSIGNAL turns that into an error return instead of a SIGPIPE that would end the test
    // process.
    if (send(s, &c, 1, MSG_NOSIGNAL) != 1) {
      cut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  char buffer[512];
  ssize_t n = 0;
  if (!cut) {
    // Whatever came back (a 400 at most), the connection has to end.
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) {
    }
    // Zero is an orderly close by the server. A negative result, such as the 15 s receive timeout,
    // leaves cut false and fails the test.
    cut = n == 0;
  }
  close(s);
  EXPECT_TRUE(cut);
  EXPECT_EQ(Get(server_->root() + "health").status, 200);
}

TEST_F(HostileInputTest, OtherAppsRedirectAndHealth) {
  httplib::Client client("127.0.0.1", port());
  // httplib does not follow redirects unless told to, so the 302 itself is seen and example.org is
  // never contacted.
  auto r = client.Get("/redirect_otherapps?appid=pelluvia&osname=android&version=5.0");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "https://example.org/apps");
  EXPECT_EQ(Get(server_->root() + "health").body, "ok\n");
}

TEST_F(HostileInputTest, ASecondServerOnTheSamePortFailsInsteadOfSharingIt) {
  std::vector<std::string> args = store_->StoreArgs();
  // Same store and same port as the running server. If both sockets set SO_REUSEPORT, Linux would
  // let both bind and split the connections between them, so a refusal has to be checked for.
  args.insert(args.begin(), {"--listen", "127.0.0.1:" + std::to_string(port())});
  CommandResult second = RunServerCommand(args);
  EXPECT_NE(second.exitCode, 0);
  // The exit code alone could come from some other startup failure; the message ties it to the
  // port.
  EXPECT_NE(second.out.find("cannot listen"), std::string::npos) << second.out;
}

TEST_F(HostileInputTest, StopsGracefullyOnSigterm) {
  EXPECT_EQ(server_->Stop(), 0);
  // Read only after Stop has returned, so that what the server logs while shutting down can be
  // found.
  EXPECT_NE(ReadFile(server_->logPath()).find("stopped"), std::string::npos);
}

}  // namespace
}  // namespace pelluvia::servertest
