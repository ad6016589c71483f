#include "platform/web/IndexedDbFlush.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

namespace {
// The one flusher of the page, while it lives: IndexedDB may answer after it is gone.
pelluvia::IndexedDbFlush* g_flusher = nullptr;
}  // namespace

extern "C" {
// IndexedDB's answer for the flush `self` started.
EMSCRIPTEN_KEEPALIVE void pelluvia_flush_done(pelluvia::IndexedDbFlush* self, int ok) {
  if (self && self == g_flusher) self->Done(ok != 0);
}
}

namespace {

// Writes the in-memory files to IndexedDB (FS.syncfs's direction "to the database"). The page
// reads Module.storeFlushing to warn before it is closed in the middle.
EM_JS(void, PelluviaSyncToIndexedDb, (void* self), {
  Module.storeFlushing = true;
  FS.syncfs(false, (err) => {
    if (err) console.error('saving to IndexedDB failed', err);
    _pelluvia_flush_done(self, err ? 0 : 1);
  });
});

EM_JS(void, PelluviaFlushIdle, (), { Module.storeFlushing = false; });

}  // namespace

namespace pelluvia {

IndexedDbFlush::IndexedDbFlush(IEventSink* events) : events_(events) { g_flusher = this; }

IndexedDbFlush::~IndexedDbFlush() {
  if (g_flusher == this) g_flusher = nullptr;
}

void IndexedDbFlush::Request() {
  if (running_) {
    again_ = true;  // IndexedDB gets the files as they are once this flush is done
    return;
  }
  Start();
}

void IndexedDbFlush::Start() {
  running_ = true;
  again_ = false;
  PelluviaSyncToIndexedDb(this);
}

void IndexedDbFlush::Done(bool ok) {
  running_ = false;
  ++flushes_;
  if (!ok) spdlog::error("preference store: the browser did not keep the save (IndexedDB)");
  if (again_) {
    Start();
    return;
  }
  PelluviaFlushIdle();
  if (events_) events_->Emit("stored", {{"ok", ok}, {"flushes", flushes_}});
}

}  // namespace pelluvia
