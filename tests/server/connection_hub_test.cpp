// The connection hub on its own, with a small route table of its own: a route that takes a body,
// 100 Continue only for bodies it will take, pipelining, and clients that hold connections open
// without finishing a request never keeping others from being served.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "GuardedServer.h"
#include "RawHttp.h"

namespace pelluvia::servertest {
namespace {

using server::GuardedServer;
using server::HeadScan;
using server::HubLimits;
using server::Verdict;

int Connect(int port) { return ConnectLoopback(port); }

// Reads what arrives within `waitMs`.
std::string ReadFor(int s, int waitMs) {
  std::string out;
  char buffer[4096];
  pollfd p{s, POLLIN, 0};
  while (poll(&p, 1, waitMs) > 0) {
    const ssize_t n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

class HubTest : public ::testing::Test {
 protected:
  void Start(HubLimits limits) {
    server_ = std::make_unique<GuardedServer>(
        limits,
        [](const HeadScan& head) {
          if (head.path == "/echo") return head.method == "POST" ? Verdict{0, 1024, {}} : Verdict{405, 0, "POST"};
          return head.method == "GET" ? Verdict{} : Verdict{405, 0, "GET"};
        },
        nullptr);
    server_->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("got " + req.body, "text/plain");
    });
    server_->Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
    server_->set_payload_max_length(1024);
    port_ = server_->Bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_->Listen(); });
  }
  void TearDown() override {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  std::unique_ptr<GuardedServer> server_;
  std::thread thread_;
  int port_ = 0;
};

HubLimits Small() {
  HubLimits limits;
  limits.threads = 2;
  limits.headTimeout = std::chrono::seconds(30);  // slow clients are not cut during the test
  limits.keepAliveTimeout = std::chrono::seconds(30);
  limits.maxConnectionsPerAddress = 1000;
  return limits;
}

TEST_F(HubTest, ABodyTheRouteTakesIsReadAndContinueIsSentOnlyForIt) {
  Start(Small());
  const RawReply plain = RawExchange(port_, "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  EXPECT_NE(plain.bytes.find("200 OK"), std::string::npos) << plain.bytes;
  EXPECT_NE(plain.bytes.find("got hello"), std::string::npos) << plain.bytes;

  // Asked to continue: one 100 Continue, then the answer once the body came.
  const int s = Connect(port_);
  const std::string head = "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n";
  ASSERT_EQ(send(s, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(ReadFor(s, 500), "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_EQ(send(s, "abcd", 4, 0), 4);
  const std::string answer = ReadFor(s, 500);
  close(s);
  EXPECT_NE(answer.find("got abcd"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;

  // Too large for the route: 413, never invited.
  const RawReply large = RawExchange(
      port_, "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 1025\r\nExpect: 100-continue\r\n\r\n");
  EXPECT_EQ(large.bytes.substr(0, large.bytes.find("\r\n")), "HTTP/1.1 413 Payload Too Large");
  EXPECT_EQ(large.bytes.find("100 Continue"), std::string::npos);
  EXPECT_TRUE(large.closedByServer);

  const RawReply chunked = RawExchange(port_, "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.bytes.substr(0, chunked.bytes.find("\r\n")), "HTTP/1.1 411 Length Required");
  const RawReply wrongMethod = RawExchange(port_, "GET /echo HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(wrongMethod.bytes.find("405"), std::string::npos);
  EXPECT_NE(wrongMethod.bytes.find("Allow: POST"), std::string::npos) << wrongMethod.bytes;
}

TEST_F(HubTest, PipelinedRequestsWithBodiesAreServedInOrder) {
  Start(Small());
  const RawReply reply = RawExchange(port_,
                                     "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\none"
                                     "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n"
                                     "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nConnection: close\r\n\r\ntwo");
  const size_t one = reply.bytes.find("got one");
  const size_t pong = reply.bytes.find("pong");
  const size_t two = reply.bytes.find("got two");
  ASSERT_NE(one, std::string::npos) << reply.bytes;
  ASSERT_NE(pong, std::string::npos) << reply.bytes;
  ASSERT_NE(two, std::string::npos) << reply.bytes;
  EXPECT_LT(one, pong);
  EXPECT_LT(pong, two);
  EXPECT_TRUE(reply.closedByServer);
}

TEST_F(HubTest, ClientsThatNeverFinishTheirRequestsHoldNoThread) {
  Start(Small());
  // Eight times the pool: idle connections, half-sent heads and half-sent bodies.
  std::vector<int> holders;
  for (int i = 0; i < 16; ++i) {
    const int s = Connect(port_);
    ASSERT_GE(s, 0);
    const char* part = i % 3 == 0 ? "" : i % 3 == 1 ? "GET /ping HTTP/1.1\r\nHost: x\r\nX-Slow: aaa" : "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nab";
    if (*part) send(s, part, std::strlen(part), 0);
    holders.push_back(s);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Served at once, although every holder would have taken a thread for 30 s in a thread-per-
  // connection server: the wait here is far below that.
  const RawReply reply = RawExchange(port_, "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5000);
  EXPECT_NE(reply.bytes.find("pong"), std::string::npos) << reply.bytes;
  for (int s : holders) close(s);
}

TEST_F(HubTest, ConnectionsPerAddressAreCapped) {
  HubLimits limits = Small();
  limits.maxConnectionsPerAddress = 3;
  Start(limits);
  std::vector<int> open;
  for (int i = 0; i < 3; ++i) open.push_back(Connect(port_));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const RawReply over = RawExchange(port_, "GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(over.bytes.substr(0, over.bytes.find("\r\n")), "HTTP/1.1 429 Too Many Requests") << over.bytes;
  close(open.back());
  open.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const RawReply again = RawExchange(port_, "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_NE(again.bytes.find("pong"), std::string::npos) << again.bytes;
  for (int s : open) close(s);
}

TEST_F(HubTest, AHeadOrBodyPastItsDeadlineGets408) {
  HubLimits limits = Small();
  limits.headTimeout = std::chrono::milliseconds(300);
  Start(limits);
  for (const char* part : {"GET /ping HTTP/1.1\r\nHost", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nab"}) {
    const RawReply reply = RawExchange(port_, part, 3000);
    EXPECT_EQ(reply.bytes.substr(0, reply.bytes.find("\r\n")), "HTTP/1.1 408 Request Timeout") << part;
    EXPECT_TRUE(reply.closedByServer) << part;
  }
}

}  // namespace
}  // namespace pelluvia::servertest
