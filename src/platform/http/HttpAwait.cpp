#include "platform/http/HttpAwait.h"

#include "platform/World.h"

namespace pelluvia {

void HttpGet::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  RoutineSlot* slot = h.promise().slot;
  http::Client* client = slot && slot->world ? slot->world->services().http : nullptr;
  if (client) {
    slot->world->Emit("http", {{"url", request_.url}});
    client->Submit(request_, [pending = pending_](http::Response r) {
      pending->response = std::move(r);
      pending->done = true;
    });
  } else {
    pending_->response.error = "web requests are not available";
    pending_->done = true;
  }
  // The reply is handed over in the client's Poll(); the routine picks it up in the next pass.
  WaitUntil{[pending = pending_] { return pending->done; }}.await_suspend(h);
}

http::Response HttpGet::await_resume() { return std::move(pending_->response); }

}  // namespace pelluvia
