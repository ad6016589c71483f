#include "platform/web/FetchClient.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <string>

// Whether this page can make requests at all (node has no XMLHttpRequest).
EM_JS(int, PelluviaCanFetch, (), { return typeof XMLHttpRequest !== 'undefined' ? 1 : 0; });
// Only absolute http and https addresses are fetched (addresses come from the network), and one
// the browser cannot parse would throw out of XMLHttpRequest.open.
EM_JS(int, PelluviaFetchableUrl, (const char* url), {
  try {
    const u = new URL(UTF8ToString(url));
    return u.protocol === 'http:' || u.protocol === 'https:' ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// Stops a transfer's XMLHttpRequest. emscripten_fetch_close() alone leaves it running and its
// handlers would later write into the freed fetch; aborted, it fires nothing more.
EM_JS(void, PelluviaAbortFetch, (unsigned id), {
  const xhr = Fetch.xhrs[id - 1];  // ids count from 1
  if (xhr) xhr.abort();
});

namespace pelluvia::http {

struct FetchClient::Transfer {
  FetchClient* client;
  std::shared_ptr<bool> alive;  // the client still exists
  Request request;
  std::function<void(Response)> onDone;
  double startedMs = 0;
  bool done = false;

  void Finish(Response r) {
    if (done) return;
    done = true;
    if (*alive) client->Finish(*this, std::move(r));
  }

  static Transfer* Of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

  static void OnSuccess(emscripten_fetch_t* f) {
    Transfer* t = Of(f);
    Response r;
    r.status = f->status;
    if (f->numBytes > t->request.maxBytes) {
      r.error = "reply larger than " + std::to_string(t->request.maxBytes) + " bytes";
    } else {
      r.body.assign(f->data, static_cast<size_t>(f->numBytes));
      Decode(t->request, r);
    }
    t->Finish(std::move(r));
    emscripten_fetch_close(f);
    delete t;
  }

  static void OnError(emscripten_fetch_t* f) {
    Transfer* t = Of(f);
    Response r;
    r.status = f->status == 0xFFFF ? 0 : f->status;
    if (r.status >= 400) {
      r.error = std::to_string(r.status) + " " + (f->statusText[0] ? f->statusText : StandardPhrase(r.status));
    } else if (emscripten_get_now() - t->startedMs >= t->request.timeoutSec * 1000) {
      r.error = "timed out after " + std::to_string(static_cast<long>(t->request.timeoutSec * 1000)) + " ms";
    } else {
      // The browser tells the page no more than this (no address, refusal or certificate detail).
      r.error = "could not reach " + t->request.url;
    }
    t->Finish(std::move(r));
    emscripten_fetch_close(f);
    delete t;
  }

  // Refuses a reply as soon as its size is known to be over the cap, before it is kept whole.
  static void OnProgress(emscripten_fetch_t* f) {
    Transfer* t = Of(f);
    const uint64_t size = f->totalBytes ? f->totalBytes : f->dataOffset + f->numBytes;
    if (t->done || size <= t->request.maxBytes) return;
    Response r;
    r.status = f->status;
    r.error = "reply larger than " + std::to_string(t->request.maxBytes) + " bytes";
    t->Finish(std::move(r));
    // Aborting fires nothing the fetch handles after this, and the handler that called this one
    // reads no more of the fetch once it returns, so both can go now.
    PelluviaAbortFetch(f->id);
    f->__attributes.onerror = nullptr;  // closing an unfinished fetch would report it once more
    emscripten_fetch_close(f);
    delete t;
  }
};

FetchClient::~FetchClient() { *alive_ = false; }

void FetchClient::Submit(Request request, std::function<void(Response)> onDone) {
  // The browser picks the peer and follows redirects itself: a request that must choose either is
  // refused rather than sent unchecked.
  const bool peerRule = request.allowPeer != nullptr || !request.followRedirects;
  const char* refusal = !PelluviaCanFetch()                         ? "web requests need a browser"
                        : !PelluviaFetchableUrl(request.url.c_str()) ? "not an http or https address"
                        : peerRule                                   ? "the host's address is not one this request may reach"
                                                                      : nullptr;
  if (refusal) {
    Response r;
    r.error = refusal;
    r.peerRefused = peerRule;
    finished_.emplace_back(std::move(onDone), std::move(r));
    return;
  }
  ++inFlight_;
  auto* t = new Transfer{this, alive_, std::move(request), std::move(onDone), emscripten_get_now()};
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const char* headers[] = {"Content-Type", t->request.contentType.c_str(), nullptr};
  if (t->request.postBody) {
    std::strcpy(attr.requestMethod, "POST");
    attr.requestData = t->request.postBody->data();
    attr.requestDataSize = t->request.postBody->size();
    attr.requestHeaders = headers;
  } else {
    std::strcpy(attr.requestMethod, "GET");
  }
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(t->request.timeoutSec * 1000);
  attr.onsuccess = &Transfer::OnSuccess;
  attr.onerror = &Transfer::OnError;
  attr.onprogress = &Transfer::OnProgress;
  attr.userData = t;
  emscripten_fetch(&attr, t->request.url.c_str());
}

void FetchClient::Finish(Transfer& transfer, Response response) {
  finished_.emplace_back(std::move(transfer.onDone), std::move(response));
  --inFlight_;
}

void FetchClient::Poll() {
  std::deque<std::pair<std::function<void(Response)>, Response>> ready;
  ready.swap(finished_);
  for (auto& [onDone, response] : ready)
    if (onDone) onDone(std::move(response));
}

bool FetchClient::WaitIdle(double) { return inFlight_ == 0; }

std::unique_ptr<Client> MakeClient() { return std::make_unique<FetchClient>(); }

}  // namespace pelluvia::http
