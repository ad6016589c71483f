// What the game's client must do on the wire that libcurl did without being asked: framings,
// caps and timeouts against a scripted loopback server, kept connections, and TLS verified against
// a throwaway authority made with the openssl command.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "platform/http/CurlClient.h"
#include "platform/http/SocketClient.h"
#include "support/LoopbackListener.h"

namespace pelluvia::http {
namespace {

// send may take only part of the data, so the rest is sent in further rounds. MSG_NOSIGNAL turns a
// write to a closed connection into an error instead of a SIGPIPE that would end the test process.
// That error is dropped on purpose: in the cap and timeout cases the client may leave before the
// script is done.
void SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// A listening socket on 127.0.0.1 whose connections are served one at a time by a thread: each
// request's path picks a script that writes raw bytes. A script returns true to keep the connection.
class ScriptedServer {
 public:
  using Script = std::function<bool(int fd)>;
  explicit ScriptedServer(std::map<std::string, Script> scripts) : scripts_(std::move(scripts)) {
    fd_ = testing::ListenOnLoopback(port_);
    if (pipe(stop_) != 0) ADD_FAILURE();
    // Started last, because the thread uses the listening socket, the pipe and the scripts at
    // once.
    thread_ = std::thread([this] { Serve(); });
  }
  // The byte is never read, so the pipe stays readable and every later poll in Ready sees it,
  // whether the thread is waiting for a connection or for a request. The descriptors are closed
  // only after the join, since the thread polls them until then. A script already running is
  // waited for, not cut short.
  ~ScriptedServer() {
    [[maybe_unused]] ssize_t n = write(stop_[1], "x", 1);
    thread_.join();
    close(fd_);
    close(stop_[0]);
    close(stop_[1]);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Counts accepted connections, not requests, so a second request on a kept connection leaves it
  // unchanged.
  int connections() const { return connections_; }

 private:
  // Waits without a time limit for fd or the stop pipe, and returns false once the server is being
  // torn down. A peer that hangs up also makes fd ready; recv then returns 0.
  bool Ready(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    return poll(fds, 2, -1) > 0 && !fds[1].revents;
  }
  void Serve() {
    while (Ready(fd_)) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      ++connections_;
      // Lives as long as the connection, so bytes read beyond one request's head are kept as the
      // beginning of the next.
      std::string pending;
      for (bool keep = true; keep;) {
        size_t end;
        char buffer[4096];
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
          // A stop is treated like the peer closing: n becomes 0, the head stays incomplete and
          // the connection is dropped.
          ssize_t n = Ready(c) ? recv(c, buffer, sizeof buffer, 0) : 0;
          if (n <= 0) break;
          pending.append(buffer, static_cast<size_t>(n));
        }
        if (end == std::string::npos) break;
        std::string line = pending.substr(0, pending.find("\r\n"));
        // Removes the head and its blank line only. No body is read, so scripts suit requests
        // without one; a body would be taken for the next head.
        pending.erase(0, end + 4);
        // Takes the second word of the request line: "GET /kept HTTP/1.1" gives "/kept", and a
        // CONNECT gives host:port, which the proxy test uses as a key.
        std::string path = line.substr(line.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        auto it = scripts_.find(path);
        // An unknown path is closed without a reply. While a script returns true the thread stays
        // with this connection, and other clients wait to be accepted.
        keep = it != scripts_.end() && it->second(c);
      }
      close(c);
    }
  }

  std::map<std::string, Script> scripts_;
  int fd_ = -1;
  int port_ = 0;
  int stop_[2] = {-1, -1};
  // Atomic because the test's thread reads it while the server's thread counts.
  std::atomic<int> connections_ = 0;
  std::thread thread_;
};

// The script owns its copy of the bytes, so it can be run again for each request. With keep false
// the server closes after the reply, which is also what ends a body that has no stated length.
ScriptedServer::Script Reply(std::string bytes, bool keep = false) {
  return [bytes = std::move(bytes), keep](int fd) {
    SendAll(fd, bytes);
    return keep;
  };
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied into a string, because the pointer from getenv may no longer hold once setenv has
    // changed the variable.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was unset is removed again rather than set to an empty string.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Relays bytes both ways between two sockets until either side closes.
void Relay(int a, int b) {
  char buffer[16 * 1024];
  for (;;) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    // Five seconds of silence also end the relay, so a stalled handshake cannot hold the proxy's
    // thread, and with it the test, for good.
    if (poll(fds, 2, 5000) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (!fds[i].revents) continue;
      ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      SendAll(i == 0 ? b : a, std::string_view(buffer, static_cast<size_t>(n)));
    }
  }
}

// Returns a connected descriptor that the caller must close, or -1 after closing the socket
// itself.
int ConnectToLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Every case of this suite runs once with each client, so the socket client is held to the same
// results as the libcurl one.
template <class T>
class WireTest : public ::testing::Test {};
using Clients = ::testing::Types<SocketClient, CurlClient>;
TYPED_TEST_SUITE(WireTest, Clients);

TYPED_TEST(WireTest, FramingsCapsRedirectsAndTimeouts) {
  // Each path isolates one rule. /chunked joins chunks of 5 and 6 bytes, the second with an
  // extension to be ignored. /over sends 6 and 6 bytes against a cap of 8 and states no total, so
  // the cap must act while the body is read. /nophrase leaves out the reason phrase. /relative
  // must resolve to /chunked beside it.
  ScriptedServer server({
      {"/chunked", Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\n\r\n")},
      {"/close", Reply("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the end")},
      {"/over", Reply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n123456\r\n6\r\n789abc\r\n0\r\n\r\n")},
      {"/nophrase", Reply("HTTP/1.1 404\r\nContent-Length: 4\r\n\r\ngone")},
      {"/relative", Reply("HTTP/1.1 301 Moved Permanently\r\nLocation: chunked\r\nContent-Length: 0\r\n\r\n")},
      {"/to-https", Reply("HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n")},
      {"/slow",
       [](int fd) {
         // Promises 100 bytes and sends one every 100 ms. Because data keeps coming, a limit on
         // silence alone would not end it; the limit on the whole transfer must.
         SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
         for (int i = 0; i < 30; ++i) {  // 3 s in all, twice the time allowed
           SendAll(fd, "x");
           std::this_thread::sleep_for(std::chrono::milliseconds(100));
         }
         return false;
       }},
  });
  struct Case {
    const char* path;
    size_t maxBytes;
    const char* protocols;
    long status;
    const char* error;  // a part of the error; empty for success
    const char* body;
  };
  // A failure after the headers keeps its status: /over and /slow still report 200, with an error
  // and an empty body. /to-https allows http only, so its redirect is not followed: the 302 stays
  // and the error names https.
  const Case cases[] = {
      {"/chunked", 1 << 20, "http,https", 200, "", "hello world"},
      {"/close", 1 << 20, "http,https", 200, "", "until the end"},
      {"/over", 8, "http,https", 200, "larger than 8 bytes", ""},
      {"/nophrase", 1 << 20, "http,https", 404, "404 Not Found", "gone"},
      {"/relative", 1 << 20, "http,https", 200, "", "hello world"},
      {"/to-https", 1 << 20, "http", 302, "https", ""},
      {"/slow", 1 << 20, "http,https", 200, "timed out", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Request request{server.Url(c.path), c.maxBytes, 1.5, 1.5};
    request.protocols = c.protocols;
    Response r = TypeParam::Fetch(request);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.ok(), std::string(c.error).empty()) << r.error;
    // Finding an empty string gives position 0, so successful rows pass here; the line above is
    // what holds them to having no error.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(r.body, c.body);
  }
}

// The count follows the reuse: the first three requests share connection 1, which /closes then
// ends; /kept opens 2, /drops uses it and the server closes it, so the last /kept opens 3.
TEST(SocketClient, AKeptConnectionCarriesTheNextRequestAndAClosedOneIsReplaced) {
  ScriptedServer server({
      {"/kept", Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true)},
      {"/closes", Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")},
      // Says nothing of closing, then closes: the kept connection is found dead before it is used.
      {"/drops", Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")},
  });
  // One client for all the steps, since the connection to be reused is the one it kept.
  SocketClient client;
  struct Step {
    const char* path;
    int connections;  // accepted by the server once the reply is in
  };
  for (const Step& step : {Step{"/kept", 1}, Step{"/kept", 1}, Step{"/closes", 1}, Step{"/kept", 2},
                           Step{"/drops", 2}, Step{"/kept", 3}}) {
    SCOPED_TRACE(step.path);
    std::optional<Response> got;
    client.Submit({server.Url(step.path)}, [&](Response r) { got = std::move(r); });
    // The reply is collected in two steps, WaitIdle and then Poll, and got is asserted before it
    // is read.
    ASSERT_TRUE(client.WaitIdle(30));
    client.Poll();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->body, "ok") << got->error;
    EXPECT_EQ(server.connections(), step.connections);
  }
}

// --- TLS ---

std::string Run(const std::string& command) {
  // Empty on success. The command's output is thrown away, so a failure returns the command
  // itself, ready to be run by hand; an openssl that is not installed shows up here too.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0 ? "" : "failed: " + command;
}

// A throwaway authority and two certificates it signed: one for localhost and 127.0.0.1, one for
// another name.
struct Certificates {
  std::filesystem::path dir;
  Certificates() {
    // The process id keeps test processes running side by side apart. Two objects in one process
    // would share the directory, and the first destroyed would delete it for both, so each test
    // holds just one.
    dir = std::filesystem::temp_directory_path() / ("pelluvia-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string d = dir.string();
    // -nodes leaves the keys without a passphrase, so openssl does not stop to ask for one.
    const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    std::ofstream(dir / "local.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    std::ofstream(dir / "other.ext") << "subjectAltName=DNS:other.example\n";
    // The order matters: the authority comes first because both signings need ca.pem and ca.key,
    // and each signing request is made before it is signed.
    for (const std::string& step :
         {"openssl req -x509 " + key + " -days 2 -subj /CN=Pelluvia-Test-Authority -keyout " + d + "/ca.key -out " + d +
              "/ca.pem",
          "openssl req " + key + " -subj /CN=localhost -keyout " + d + "/local.key -out " + d + "/local.csr",
          "openssl x509 -req -days 2 -in " + d + "/local.csr -CA " + d + "/ca.pem -CAkey " + d +
              "/ca.key -CAcreateserial -extfile " + d + "/local.ext -out " + d + "/local.pem",
          "openssl req " + key + " -subj /CN=other.example -keyout " + d + "/other.key -out " + d + "/other.csr",
          "openssl x509 -req -days 2 -in " + d + "/other.csr -CA " + d + "/ca.pem -CAkey " + d +
              "/ca.key -CAcreateserial -extfile " + d + "/other.ext -out " + d + "/other.pem"}) {
      // Stops at the first failure and keeps its message, so the steps after it do not hide the
      // cause.
      error = Run(step);
      if (!error.empty()) return;
    }
  }
  ~Certificates() { std::filesystem::remove_all(dir); }
  // Tests must assert that this is empty before they use the files.
  std::string error;
};

// Answers every connection with one small reply over TLS, with the certificate it is given.
class TlsServer {
 public:
  // The certificate is loaded before the thread starts. A failure is only recorded for ok(), and
  // the thread runs all the same, so the destructor can join it in either case.
  TlsServer(const std::filesystem::path& cert, const std::filesystem::path& key) {
    context_ = SSL_CTX_new(TLS_server_method());
    ok_ = SSL_CTX_use_certificate_chain_file(context_, cert.c_str()) == 1 &&
          SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) == 1;
    fd_ = testing::ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TlsServer() {
    stopping_ = true;
    // Wakes the thread out of a blocking accept, which then fails and ends Serve. Only after the
    // join may the socket be closed and the context freed, because the thread uses both.
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
    SSL_CTX_free(context_);
  }
  bool ok() const { return ok_; }
  int port() const { return port_; }

 private:
  void Serve() {
    while (!stopping_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // A client that connects and sends nothing gives up the thread after five seconds, so it
      // cannot block the join.
      timeval limit{5, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      SSL* ssl = SSL_new(context_);
      SSL_set_fd(ssl, c);
      // A failed handshake is expected here: a client that rejects the certificate breaks it off.
      // The loop then goes on to the next connection.
      if (SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          int n = SSL_read(ssl, buffer, sizeof buffer);
          if (n <= 0) break;
          request.append(buffer, static_cast<size_t>(n));
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
      }
      // A refused handshake leaves entries in OpenSSL's error queue for this thread; they must not
      // be carried into the next connection.
      ERR_clear_error();
      SSL_free(ssl);
      // SSL_free does not close a descriptor given through SSL_set_fd, so it is closed here.
      close(c);
    }
  }
  SSL_CTX* context_ = nullptr;
  bool ok_ = false;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

TEST(SocketClient, TlsIsVerifiedAgainstTheTrustedAuthoritiesAndTheHostsName) {
  Certificates certs;
  ASSERT_EQ(certs.error, "");
  TlsServer local(certs.dir / "local.pem", certs.dir / "local.key");
  TlsServer other(certs.dir / "other.pem", certs.dir / "other.key");
  ASSERT_TRUE(local.ok() && other.ok());
  const std::string ca = (certs.dir / "ca.pem").string();
  struct Case {
    std::string url;
    std::string extraCa;
    const char* error;  // a part of it; empty for success
  };
  const std::string localPort = std::to_string(local.port());
  // Each refusal has a single cause. The third row uses the good certificate without its
  // authority; the fourth trusts the authority but meets a certificate issued for other.example
  // only. The first two show that a name and an IP address are both matched against the
  // certificate.
  const Case cases[] = {
      {"https://localhost:" + localPort + "/", ca, ""},
      {"https://127.0.0.1:" + localPort + "/", ca, ""},
      {"https://localhost:" + localPort + "/", "", "not trusted"},
      {"https://localhost:" + std::to_string(other.port()) + "/", ca, "hostname mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " trusting " + (c.extraCa.empty() ? "the system only" : c.extraCa));
    SocketClient::Options options;
    options.extraCaFile = c.extraCa;
    // A new client for each row, so a connection verified under one set of options cannot serve
    // the next.
    SocketClient client(options);
    std::optional<Response> polled;
    client.Submit({c.url}, [&](Response r) { polled = std::move(r); });
    ASSERT_TRUE(client.WaitIdle(30));
    client.Poll();
    ASSERT_TRUE(polled.has_value());
    // The blocking call and the queued one must agree, so both replies go through the same checks.
    for (const Response& r : {SocketClient::Fetch({c.url}, options), *polled}) {
      EXPECT_EQ(r.ok(), std::string(c.error).empty()) << r.error;
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      // A refused server must not get a single byte of its body through.
      EXPECT_EQ(r.body, r.ok() ? "secret" : "");
    }
  }
}

TEST(SocketClient, AProxyFromTheEnvironmentCarriesHttpAndTunnelsHttps) {
  Certificates certs;
  ASSERT_EQ(certs.error, "");
  TlsServer tls(certs.dir / "local.pem", certs.dir / "local.key");
  ASSERT_TRUE(tls.ok());
  const std::string tunnelled = "localhost:" + std::to_string(tls.port());
  // The proxy sees absolute addresses for http, and CONNECT's host:port for https.
  ScriptedServer proxy({
      {"http://pictures.invalid/notice.png", Reply("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied")},
      {tunnelled,
       [&tls](int fd) {
         // After the 200 the proxy only passes bytes along, so the handshake takes place between
         // the client and the TLS server.
         int upstream = ConnectToLoopback(tls.port());
         SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
         Relay(fd, upstream);
         close(upstream);
         return false;
       }},
  });
  ScriptedServer direct({{"/direct", Reply("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect")}});
  ScopedEnv http("http_proxy", proxy.Url(""));
  ScopedEnv https("https_proxy", proxy.Url(""));
  ScopedEnv none("no_proxy", "example.org, 127.0.0.1");
  SocketClient::Options options;
  options.extraCaFile = (certs.dir / "ca.pem").string();
  // The .invalid domain is reserved and does not resolve, so this body can only have come through
  // the proxy.
  Response r = SocketClient::Fetch({"http://pictures.invalid/notice.png"}, options);
  EXPECT_EQ(r.body, "proxied") << r.error;
  r = SocketClient::Fetch({"https://" + tunnelled + "/"}, options);
  EXPECT_EQ(r.body, "secret") << r.error;  // verified end to end with the host, not the proxy
  r = SocketClient::Fetch({direct.Url("/direct")}, options);
  EXPECT_EQ(r.body, "direct") << r.error;
  // One connection for the plain request and one for the CONNECT; the direct request must not add
  // a third.
  EXPECT_EQ(proxy.connections(), 2);
  EXPECT_EQ(direct.connections(), 1);
}

// libcurl and what it links cost the game 8 MB of memory it did not need: it is the server's alone.
TEST(SocketClient, TheGameNeverLoadsLibcurl) {
  std::ifstream binary(PELLUVIA_BINARY, std::ios::binary);
  ASSERT_TRUE(binary.good());
  // The whole executable is searched as bytes, because the name of a library stands in it as plain
  // text, whether it is linked or opened at run time.
  const std::string bytes((std::istreambuf_iterator<char>(binary)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("libcurl.so"), std::string::npos);
  EXPECT_NE(bytes.find("libssl.so.3"), std::string::npos);  // opened for https only
}

}  // namespace
}  // namespace pelluvia::http
