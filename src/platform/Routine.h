// Delayed routines: C++20 coroutines owned by a scene object and resumed by the world at frame
// boundaries. A routine waits on game time, on the next frame, on the end of the frame or on an
// outside event, and may await another routine.
#pragma once
#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace pelluvia {

class World;

enum class WaitKind { None, Seconds, NextFrame, EndOfFrame, Until };

// One scheduled routine tree: the root, the innermost frame now suspended, and what it waits for.
struct RoutineSlot {
  World* world = nullptr;
  std::coroutine_handle<> root;
  std::coroutine_handle<> leaf;
  WaitKind kind = WaitKind::None;
  double until = 0;             // Seconds: game time to resume at
  long long frame = 0;          // NextFrame: resume on a frame after this one
  std::function<bool()> ready;  // Until: resume once this answers true
  const void* starter = nullptr;  // the component that started it: the routine ends with it
  bool cancelled = false;
  bool running = false;
};

class Routine {
 public:
  struct promise_type {
    RoutineSlot* slot = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          if (p.slot) p.slot->leaf = p.continuation;
          return p.continuation;
        }
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it in place: the awaiting routine resumes when it finishes.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    auto& child = handle_.promise();
    child.continuation = parent;
    child.slot = parent.promise().slot;
    if (child.slot) child.slot->leaf = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
template <class P>
RoutineSlot* SlotOf(std::coroutine_handle<P> h) {
  return h.promise().slot;
}
}  // namespace detail

// co_await WaitSeconds{0.5}: resumes on the first frame whose game time reaches now + seconds.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes in the routine pass of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};

// co_await EndOfFrame{}: resumes at the end of the current frame, after physics.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};

// co_await WaitUntil{pred}: resumes in the routine pass of the first frame where pred() is true.
struct WaitUntil {
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};

}  // namespace pelluvia
