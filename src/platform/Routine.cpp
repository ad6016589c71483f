/*
 * Parks waiting routines. Each wait records in the shared slot the innermost coroutine and the
 * condition for resuming it; WaitSeconds stores an absolute game time, so 0.5 awaited at 12.0
 * gives 12.5.
 */
#include "platform/Routine.h"

#include <spdlog/spdlog.h>

#include <exception>

#include "platform/World.h"

namespace pelluvia {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrown to learn its type. Nothing escapes, so a routine awaiting this one resumes as if it
    // had finished normally.
    throw;
  } catch (const std::exception& e) {
    spdlog::error("delayed routine ended by an exception: {}", e.what());
  } catch (...) {
    spdlog::error("delayed routine ended by an unknown exception");
  }
}

namespace {
RoutineSlot& SlotFor(std::coroutine_handle<Routine::promise_type> h) {
  RoutineSlot* slot = h.promise().slot;
  // A routine awaited outside StartCoroutine has no slot to park in.
  if (!slot) {
    spdlog::critical("a wait was awaited outside a started routine; start it with StartCoroutine");
    std::terminate();
  }
  slot->leaf = h;
  return *slot;
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineSlot& s = SlotFor(h);
  s.kind = WaitKind::Seconds;
  s.until = s.world->time().time + seconds;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineSlot& s = SlotFor(h);
  s.kind = WaitKind::NextFrame;
  // A wait begun in frame 100 needs a later number, so it can't end within frame 100.
  s.frame = s.world->time().frameCount;
}

void EndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineSlot& s = SlotFor(h);
  s.kind = WaitKind::EndOfFrame;
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
  RoutineSlot& s = SlotFor(h);
  s.kind = WaitKind::Until;
  // Moved out of the awaiter: from here the slot holds the condition.
  s.ready = std::move(pred);
}

}  // namespace pelluvia
