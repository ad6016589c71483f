// The game's HTTP client (GET, and POST for hits sent to a collector): requests go out without
// blocking the game, and replies are handed back on the game's thread, at a frame boundary, inside
// Poll(). The desktop and headless back ends use our own on sockets (SocketClient); the browser its
// own fetch (web/FetchClient); the server's Web Push sender libcurl's (CurlClient).
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sockaddr;

namespace pelluvia::http {

struct Request {
  std::string url;
  size_t maxBytes = 1 << 20;  // a reply body larger than this is aborted while it arrives
  double timeoutSec = 10;
  double connectTimeoutSec = 5;
  // Set: a POST of this body with `contentType`; unset: a GET.
  std::optional<std::string> postBody = std::nullopt;
  std::string contentType = "application/json";
  // More header lines ("Accept-Language: ja"); the client's own ones are added to them.
  std::vector<std::string> headers = {};
  // Optional work on a successful body (a picture decode), run on the client's worker where it has
  // one, so it never holds up a frame; its result arrives in Response::decoded. Null from it, or
  // a throw, fails the request.
  std::function<std::shared_ptr<const void>(std::string_view body)> decode = nullptr;
  // Off: a redirect is answered as it stands (its 3xx status), never followed.
  bool followRedirects = true;
  // The schemes the request may use: "https" alone for an address from outside that must be private.
  std::string protocols = "http,https";
  // Set: connections go straight to the host (never through a proxy from the environment), and only
  // to the addresses it allows; when it refuses one, the request fails with Response::peerRefused.
  // The server's sender sets it; the browser's client, which cannot choose peers, refuses such requests.
  std::function<bool(const sockaddr* address)> allowPeer = nullptr;
};

struct Response {
  long status = 0;
  std::string body;
  // Empty on success. For a status of 400 or more: the number, a blank and the status phrase
  // ("404 Not Found"). For a failed transfer: the client's description of what went wrong.
  std::string error;
  std::shared_ptr<const void> decoded = nullptr;  // what Request::decode made, when it was given
  // The final reply's header lines, names in lower case (at most 64 of them).
  std::vector<std::pair<std::string, std::string>> headers = {};
  bool peerRefused = false;  // no connection: Request::allowPeer refused the host's addresses
  bool ok() const { return error.empty(); }
  // The value of the first header of that name (lower case), or empty.
  std::string Header(std::string_view lowerName) const;
};

class Client {
 public:
  virtual ~Client() = default;
  // `onDone` runs later, once, inside Poll().
  virtual void Submit(Request request, std::function<void(Response)> onDone) = 0;
  // Runs the callbacks of every transfer finished so far, on the calling thread.
  virtual void Poll() = 0;
  // Blocks until every submitted transfer has finished (its callback then waits for Poll), or
  // `timeoutSec` has passed; true when none is left in flight. For drivers whose frames run
  // faster than the wall clock: waiting at each frame boundary makes a reply arrive on the next.
  // A client that cannot block answers at once.
  virtual bool WaitIdle(double timeoutSec) = 0;
  // Header lines sent with every request from now on (the game's language); set before requests.
  void SetDefaultHeaders(std::vector<std::string> lines) { defaultHeaders_ = std::move(lines); }

 protected:
  std::vector<std::string> defaultHeaders_;
};

// The back end's client: SocketClient on the desktop, the browser's fetch on the web.
std::unique_ptr<Client> MakeClient();
// The reason phrase of a status, for replies whose status line carries none (HTTP/2 never does).
const char* StandardPhrase(long status);
// Runs the request's decoder, if any, on a successful reply's body; a decoder that throws or
// makes nothing fails the reply.
void Decode(const Request& request, Response& reply);

}  // namespace pelluvia::http
