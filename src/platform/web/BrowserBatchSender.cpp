// BatchSender in the browser: the same bounded queue, batches and never-retried rule as the
// desktop's, with the page's fetch in place of a sender thread (the browser sends off the game's
// thread by itself). One batch is in flight at a time; keepalive lets the last one outlive the
// page. Outside a browser (the headless driver under node) a batch fails at once.
#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <set>

#include "platform/http/BatchSender.h"

namespace {
// Senders alive: a fetch may answer after its sender is gone.
std::set<pelluvia::http::BatchSender*>& Alive() {
  static std::set<pelluvia::http::BatchSender*> alive;
  return alive;
}

// Starts the POST; its answer comes back through pelluvia_batch_done. 0 when it cannot start.
EM_JS(int, PelluviaPostBatch, (void* sender, const char* url, const char* type, const char* headers, const char* body,
                               int timeoutMs), {
  if (typeof fetch !== 'function' || typeof AbortController !== 'function') return 0;
  const lines = UTF8ToString(headers).split('\n').filter((l) => l.includes(':'));
  const head = {'Content-Type': UTF8ToString(type)};
  for (const l of lines) head[l.slice(0, l.indexOf(':')).trim()] = l.slice(l.indexOf(':') + 1).trim();
  const stop = new AbortController();
  const timer = setTimeout(() => stop.abort(), timeoutMs);
  fetch(UTF8ToString(url), {method: 'POST', body: UTF8ToString(body), headers: head, keepalive: true,
                            signal: stop.signal, credentials: 'omit'})
      .then((r) => r.ok ? 1 : 0, () => 0)
      .then((ok) => {
        clearTimeout(timer);
        _pelluvia_batch_done(sender, ok);
      });
  return 1;
});
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void pelluvia_batch_done(pelluvia::http::BatchSender* sender, int ok) {
  if (Alive().count(sender)) sender->BrowserBatchDone(ok != 0);
}

namespace pelluvia::http {

BatchSender::BatchSender(Options options, BuildRequest build) : options_(std::move(options)), build_(std::move(build)) {
  Alive().insert(this);
}

BatchSender::~BatchSender() {
  Alive().erase(this);
  if (!queue_.empty()) spdlog::info("{}: {} items not sent before the end", options_.name, queue_.size());
}

void BatchSender::Enqueue(std::string key, nlohmann::json item) {
  if (queue_.size() >= options_.maxQueued) {
    queue_.pop_front();
    if (dropped_++ == 0) spdlog::info("{}: the queue is full; the oldest items are dropped", options_.name);
  }
  queue_.push_back({std::move(key), std::move(item)});
  if (!inFlight_) SendNext();
}

bool BatchSender::WaitIdle(double) { return queue_.empty() && !inFlight_; }

bool BatchSender::GivingUp() const { return false; }

void BatchSender::Run() {}

void BatchSender::SendOne(std::unique_lock<std::mutex>&) {}

void BatchSender::SendNext() {
  while (!queue_.empty() && !inFlight_) {
    const std::string key = queue_.front().key;
    std::vector<nlohmann::json> items;
    while (!queue_.empty() && queue_.front().key == key && items.size() < options_.maxBatch) {
      items.push_back(std::move(queue_.front().item));
      queue_.pop_front();
    }
    sending_ = items.size();
    Request request = build_(key, std::move(items));
    std::string headers;
    for (const std::string& line : request.headers) headers += line + "\n";
    inFlight_ = PelluviaPostBatch(this, request.url.c_str(), request.contentType.c_str(), headers.c_str(),
                                  request.postBody ? request.postBody->c_str() : "",
                                  static_cast<int>(options_.timeoutSec * 1000)) != 0;
    if (!inFlight_) BrowserBatchDone(false);
  }
}

void BatchSender::BrowserBatchDone(bool ok) {
  inFlight_ = false;
  if (!ok) {
    failed_ += sending_;
    spdlog::info("{}: {} items not delivered", options_.name, sending_);
  }
  sending_ = 0;
  SendNext();
}

}  // namespace pelluvia::http
