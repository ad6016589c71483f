// Makes the preference store durable in the browser. Its folder is an IndexedDB-backed file
// system whose files live in memory: after every save that wrote the store, the folder is written
// to IndexedDB in one transaction. A save during a flush is folded into one more flush after it,
// so a save is durable once the flush that follows it completes; that is reported as a "stored"
// event (no timer: flushes follow saves only).
#pragma once
#include "platform/Events.h"

namespace pelluvia {

class IndexedDbFlush {
 public:
  explicit IndexedDbFlush(IEventSink* events);
  ~IndexedDbFlush();
  IndexedDbFlush(const IndexedDbFlush&) = delete;
  IndexedDbFlush& operator=(const IndexedDbFlush&) = delete;

  // After a commit.
  void Request();
  // A flush is running or waiting: the page warns before it is closed.
  bool busy() const { return running_ || again_; }

  // From the page, when IndexedDB has completed the flush.
  void Done(bool ok);

 private:
  void Start();

  IEventSink* events_;
  bool running_ = false;
  bool again_ = false;
  long long flushes_ = 0;
};

}  // namespace pelluvia
