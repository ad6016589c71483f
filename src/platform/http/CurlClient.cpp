#include "platform/http/CurlClient.h"

#include "platform/http/CurlLibrary.h"
#include "platform/http/FinishedReplies.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pelluvia::http {
namespace {

// Loaded on first use, on whichever thread needs it first (the worker, or a blocking Fetch).
const CurlApi* Curl() { return LoadCurl(); }

constexpr size_t kMaxHeaders = 64;
constexpr size_t kMaxHeaderValue = 1024;

// One request: the easy handle, what arrives for it, and its callback.
struct Transfer {
  Request request;
  std::function<void(Response)> onDone;
  CURL* easy = nullptr;
  struct curl_slist* headers = nullptr;
  std::string body;
  std::string phrase;  // reason phrase of the last status line (redirects replace it)
  std::vector<std::pair<std::string, std::string>> replyHeaders;  // of the last status line's reply
  bool overCap = false;
  bool peerRefused = false;
  char errbuf[CURL_ERROR_SIZE] = {};

  Transfer(Request r, std::function<void(Response)> cb) : request(std::move(r)), onDone(std::move(cb)) {}
  ~Transfer() {
    if (easy) Curl()->easy_cleanup(easy);
    if (headers) Curl()->slist_free_all(headers);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (n > t->request.maxBytes - std::min(t->body.size(), t->request.maxBytes)) {
      t->overCap = true;
      return 0;  // curl aborts the transfer with a write error
    }
    t->body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      // "HTTP/1.1 404 Not Found\r\n": the phrase follows the second blank.
      t->phrase.clear();
      size_t first = line.find(' ');
      size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
      if (second != std::string_view::npos) {
        std::string_view rest = line.substr(second + 1);
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n' || rest.back() == ' ')) rest.remove_suffix(1);
        t->phrase.assign(rest);
      }
      t->replyHeaders.clear();
      return n;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || t->replyHeaders.size() >= kMaxHeaders) return n;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = line.substr(colon + 1, kMaxHeaderValue);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    t->replyHeaders.emplace_back(std::move(name), std::string(value));
    return n;
  }

  static curl_socket_t OpenSocket(void* user, curlsocktype purpose, struct curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (purpose == CURLSOCKTYPE_IPCXN && t->request.allowPeer && !t->request.allowPeer(&address->addr)) {
      t->peerRefused = true;
      return CURL_SOCKET_BAD;  // curl tries the host's next address, if it has one
    }
    return socket(address->family, address->socktype, address->protocol);
  }

  bool Configure() {
    if (Curl()) easy = Curl()->easy_init();
    if (!easy) return false;
    Curl()->easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    if (request.postBody) {
      // The body stays in `request` for the whole transfer; curl does not copy it.
      Curl()->easy_setopt(easy, CURLOPT_POST, 1L);
      Curl()->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.postBody->size()));
      Curl()->easy_setopt(easy, CURLOPT_POSTFIELDS, request.postBody->data());
      const std::string type = "Content-Type: " + request.contentType;
      headers = Curl()->slist_append(headers, type.c_str());
      // A collector that wants a 100 Continue first would cost a round trip per hit.
      headers = Curl()->slist_append(headers, "Expect:");
    } else {
      Curl()->easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    for (const std::string& line : request.headers) headers = Curl()->slist_append(headers, line.c_str());
    if (headers) Curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    Curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    Curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Addresses come from the network (notice pictures); nothing but the web is fetched.
    Curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request.protocols.c_str());
    Curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, request.protocols.c_str());
    if (request.allowPeer) {
      Curl()->easy_setopt(easy, CURLOPT_PROXY, "");  // a proxy would be the peer checked instead of the host
      Curl()->easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OpenSocket);
      Curl()->easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    }
    if (Curl()->trustFolderOnly) Curl()->easy_setopt(easy, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSec * 1000));
    Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutSec * 1000));
    Curl()->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, this);
    Curl()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    Curl()->easy_setopt(easy, CURLOPT_HEADERDATA, this);
    Curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
    Curl()->easy_setopt(easy, CURLOPT_PRIVATE, this);
    return true;
  }

  Response Finish(CURLcode code) {
    Response r;
    if (easy) Curl()->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.peerRefused = peerRefused && code == CURLE_COULDNT_CONNECT;
    if (!easy) {
      r.error = "could not start a transfer";
    } else if (r.peerRefused) {
      r.error = "the host's address is not one this request may reach";
    } else if (overCap || code == CURLE_FILESIZE_EXCEEDED) {
      r.error = "reply larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
      r.error = errbuf[0] ? errbuf : Curl()->easy_strerror(code);
    } else if (r.status >= 400) {
      r.error = std::to_string(r.status) + " " + (phrase.empty() ? StandardPhrase(r.status) : phrase);
    }
    // A cut-off body is never handed on as if it were the reply.
    if (code == CURLE_OK) r.body = std::move(body);
    r.headers = std::move(replyHeaders);
    Decode(request, r);
    return r;
  }
};

}  // namespace

struct CurlClient::Impl {
  std::mutex mutex;
  std::vector<std::unique_ptr<Transfer>> submitted;  // waiting for the worker
  FinishedReplies replies;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread worker;  // started by the first request

  std::condition_variable wake;  // the worker while it has no multi handle

  void Run() {
    const CurlApi* curl = Curl();
    CURLM* m = curl ? curl->multi_init() : nullptr;
    {
      std::lock_guard lock(mutex);
      multi = m;  // from here Submit wakes the handle's poll
    }
    if (!m) {
      FailEverything();
      return;
    }
    std::vector<std::unique_ptr<Transfer>> active;
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        fresh.swap(submitted);
      }
      for (auto& t : fresh) {
        if (t->Configure() && curl->multi_add_handle(m, t->easy) == CURLM_OK) {
          active.push_back(std::move(t));
        } else {
          Deliver(*t, t->Finish(CURLE_FAILED_INIT));
        }
      }
      int running = 0;
      curl->multi_perform(m, &running);
      int left = 0;
      while (CURLMsg* msg = curl->multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = std::find_if(active.begin(), active.end(), [&](auto& t) { return t->easy == msg->easy_handle; });
        if (it == active.end()) continue;
        CURLcode code = msg->data.result;  // read before the handle is removed
        curl->multi_remove_handle(m, (*it)->easy);
        Deliver(**it, (*it)->Finish(code));
        active.erase(it);
      }
      curl->multi_poll(m, nullptr, 0, 1000, nullptr);
    }
    for (auto& t : active) curl->multi_remove_handle(m, t->easy);
  }

  // Without the library every request fails at once with the reason, until the client ends.
  void FailEverything() {
    std::unique_lock lock(mutex);
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      fresh.swap(submitted);
      lock.unlock();
      for (auto& t : fresh) Deliver(*t, t->Finish(CURLE_FAILED_INIT));
      lock.lock();
      if (stopping) return;
      if (submitted.empty()) wake.wait(lock, [&] { return stopping || !submitted.empty(); });
    }
  }

  void Deliver(Transfer& t, Response r) {
    std::lock_guard lock(mutex);
    replies.Finish(std::move(t.onDone), std::move(r));
  }
};

CurlClient::CurlClient() : impl_(std::make_unique<Impl>()) {}

CurlClient::~CurlClient() {
  CURLM* m = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    m = impl_->multi;
  }
  impl_->wake.notify_all();
  if (m) Curl()->multi_wakeup(m);
  if (impl_->worker.joinable()) impl_->worker.join();
  if (impl_->multi) Curl()->multi_cleanup(impl_->multi);
}

void CurlClient::Submit(Request request, std::function<void(Response)> onDone) {
  request.headers.insert(request.headers.end(), defaultHeaders_.begin(), defaultHeaders_.end());
  CURLM* m = nullptr;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->submitted.push_back(std::make_unique<Transfer>(std::move(request), std::move(onDone)));
    impl_->replies.Submitted();
    m = impl_->multi;  // null while the worker is still loading: it looks at `submitted` first
  }
  // The worker loads the library (and its TLS stack) only now: loading it while SDL starts the
  // window would hold the loader's lock the window needs, and a game that asks nothing never loads it.
  if (!impl_->worker.joinable()) impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
  impl_->wake.notify_all();
  if (m) Curl()->multi_wakeup(m);
}

void CurlClient::Poll() { impl_->replies.Poll(impl_->mutex); }

bool CurlClient::WaitIdle(double timeoutSec) { return impl_->replies.WaitIdle(impl_->mutex, timeoutSec); }

Response CurlClient::Fetch(const Request& request) {
  Transfer t(request, nullptr);
  if (!t.Configure()) return t.Finish(CURLE_FAILED_INIT);
  return t.Finish(Curl()->easy_perform(t.easy));
}

}  // namespace pelluvia::http
