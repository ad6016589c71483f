// The connection hub on its own, with a small route table of its own: a route that takes a body,
// 100 Continue only for bodies it will take, pipelining, clients that hold connections open
// without finishing a request never keeping others from being served, a pipelining client taking
// its turn among the others, a request that waits holding up no other connection, and a client
// that does not read its answers holding no worker.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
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
    server_->Get("/seq", [this](const httplib::Request& req, httplib::Response& res) {
      ++seqServed_;
      res.set_content("seq " + req.get_param_value("n") + ";", "text/plain");
    });
    // How many /seq requests were served before this one.
    server_->Get("/after", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("after " + std::to_string(seqServed_.load()) + ";", "text/plain");
    });
    // About a megabyte, numbered like /seq.
    server_->Get("/big", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("seq " + req.get_param_value("n") + ";" + std::string(1 << 20, 'x'), "text/plain");
    });
    server_->Get("/wait", [this](const httplib::Request&, httplib::Response& res) {
      released_.wait();
      res.set_content("waited", "text/plain");
    });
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
  std::atomic<size_t> seqServed_{0};
  std::promise<void> release_;
  std::shared_future<void> released_ = release_.get_future().share();
};

// Sends `total` pipelined "GET /seq?n=..." requests as fast as the server takes them, without
// waiting for answers, while another thread reads the answers.
class Pipeliner {
 public:
  Pipeliner(int port, size_t total) : socket_(ConnectLoopback(port)) {
    reader_ = std::thread([this] {
      char buffer[16384];
      for (;;) {
        const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answers_.append(buffer, static_cast<size_t>(n));
        started_ = true;
      }
    });
    // Made whole first, so the server always finds more waiting until the very end.
    for (size_t i = 0; i < total; ++i) requests_ += "GET /seq?n=" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    sender_ = std::thread([this] {
      for (size_t sent = 0; sent < requests_.size();) {
        const ssize_t n = send(socket_, requests_.data() + sent, requests_.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
    });
  }
  ~Pipeliner() {
    Finish();
    close(socket_);
  }
  bool started() const { return started_; }
  // Waits for every request to be sent, then closes our side and reads the answers to the end.
  const std::string& Finish() {
    if (sender_.joinable()) sender_.join();
    shutdown(socket_, SHUT_WR);  // the server answers what it has, then closes
    if (reader_.joinable()) reader_.join();
    return answers_;
  }

 private:
  int socket_;
  std::atomic<bool> started_{false};
  std::string requests_;
  std::string answers_;
  std::thread sender_;
  std::thread reader_;
};

// The "seq N;" bodies in `answers` run 0, 1, 2, ... without a gap; returns how many.
size_t CountInOrder(const std::string& answers) {
  size_t count = 0;
  for (size_t at = answers.find("seq "); at != std::string::npos; at = answers.find("seq ", at + 1)) {
    const std::string expected = "seq " + std::to_string(count) + ";";
    if (answers.compare(at, expected.size(), expected) != 0) return count;
    ++count;
  }
  return count;
}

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

// The number served before the "after N;" answer in `reply`, or npos.
size_t ServedBefore(const std::string& reply) {
  const size_t at = reply.find("after ");
  return at == std::string::npos ? std::string::npos : std::stoul(reply.substr(at + 6));
}

TEST_F(HubTest, APipeliningClientTakesItsTurnAmongASlowClientAndAQuickOne) {
  HubLimits limits = Small();
  limits.threads = 1;  // one worker for every connection: only taking turns lets the others in
  limits.keepAliveMaxRequests = 1'000'000;
  Start(limits);
  constexpr size_t kPipelined = 100'000;
  Pipeliner pipeliner(port_, kPipelined);
  while (!pipeliner.started()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // A quick client, then a slow one sending its head a byte at a time, while the pipeliner's
  // requests keep coming: each is served long before the pipeliner's backlog is.
  const RawReply quick = RawExchange(port_, "GET /after HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 10'000);
  const int slow = Connect(port_);
  ASSERT_GE(slow, 0);
  const std::string head = "GET /after HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  for (char byte : head) {
    ASSERT_EQ(send(slow, &byte, 1, 0), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const std::string slowReply = ReadFor(slow, 10'000);
  close(slow);
  EXPECT_LT(ServedBefore(quick.bytes), kPipelined / 2) << quick.bytes;
  EXPECT_NE(slowReply.find("after "), std::string::npos) << slowReply;

  // Nothing of the pipeliner's was lost or reordered for letting the others in.
  EXPECT_EQ(CountInOrder(pipeliner.Finish()), kPipelined);
}

TEST_F(HubTest, ARequestThatWaitsHoldsUpNoOtherConnection) {
  HubLimits limits = Small();
  limits.threads = 2;
  Start(limits);
  // Holds a worker until released.
  auto waiting = std::async(std::launch::async, [this] {
    return RawExchange(port_, "GET /wait HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 10'000);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Served while it waits: plain, with a body, pipelined.
  const RawReply quick = RawExchange(port_, "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5'000);
  const RawReply body = RawExchange(port_, "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi", 5'000);
  const RawReply pipelined = RawExchange(port_,
                                         "GET /seq?n=0 HTTP/1.1\r\nHost: x\r\n\r\n"
                                         "GET /seq?n=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                                         5'000);
  release_.set_value();
  EXPECT_NE(quick.bytes.find("pong"), std::string::npos) << quick.bytes;
  EXPECT_NE(body.bytes.find("got hi"), std::string::npos) << body.bytes;
  EXPECT_EQ(CountInOrder(pipelined.bytes), 2u) << pipelined.bytes;
  EXPECT_NE(waiting.get().bytes.find("waited"), std::string::npos);
}

// A client with `count` pipelined requests for about a megabyte each, far more than the socket
// buffers hold, that reads nothing until ReadAll.
class NonReader {
 public:
  NonReader(int port, size_t count) : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
    const int small = 4096;
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    std::string requests;
    for (size_t i = 0; i < count; ++i)
      requests += "GET /big?n=" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\n" + (i + 1 == count ? "Connection: close\r\n" : "") + "\r\n";
    sent_ = connected_ && send(socket_, requests.data(), requests.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requests.size());
  }
  ~NonReader() { close(socket_); }
  bool ready() const { return sent_; }
  std::string ReadAll() { return ReadFor(socket_, 20'000); }

 private:
  int socket_;
  bool connected_ = false, sent_ = false;
};

TEST_F(HubTest, AClientThatDoesNotReadItsAnswersHoldsNoWorker) {
  HubLimits limits = Small();
  limits.threads = 1;  // one worker for every connection
  limits.writeTimeout = std::chrono::seconds(60);  // far past the quick client's wait below
  Start(limits);
  constexpr size_t kBig = 16;
  NonReader reader(port_, kBig);
  ASSERT_TRUE(reader.ready());
  // The one worker has filled the reader's socket by now, or soon: the quick client is served
  // all the same, not after the write timeout.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 3; ++i) {
    const RawReply quick = RawExchange(port_, "GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 20'000);
    EXPECT_NE(quick.bytes.find("pong"), std::string::npos) << quick.bytes;
  }
  // Read at last, every answer arrives whole and in order.
  const std::string answers = reader.ReadAll();
  EXPECT_EQ(CountInOrder(answers), kBig);
  EXPECT_GT(answers.size(), kBig << 20);
}

// With no room left for answers waiting on slow readers, a worker writes them out itself.
TEST_F(HubTest, PastTheRoomForWaitingAnswersTheWorkerWritesThemOut) {
  HubLimits limits = Small();
  limits.threads = 1;
  limits.parkedAnswerBytes = 0;
  Start(limits);
  constexpr size_t kBig = 4;
  NonReader reader(port_, kBig);
  ASSERT_TRUE(reader.ready());
  const std::string answers = reader.ReadAll();
  EXPECT_EQ(CountInOrder(answers), kBig);
  EXPECT_GT(answers.size(), kBig << 20);
}

}  // namespace
}  // namespace pelluvia::servertest
