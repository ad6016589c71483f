// Work that must not hold up a frame (encoding a picture, writing it out) runs on one worker
// thread, in the order given; each job's result is handed back on the game thread at a frame
// boundary, when the world polls. (The browser build, without threads, runs one job a frame.)
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace pelluvia {

class BackgroundWork {
 public:
  // A job returns an error text, or empty when it succeeded.
  using Job = std::function<std::string()>;
  using Done = std::function<void(const std::string& error)>;

  BackgroundWork();
  // Finishes the jobs already given (a picture half written is worse than a late exit).
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Thread-safe. The worker starts with the first job.
  void Submit(Job job, Done done);
  // Runs the `done` of every job finished so far, on the calling thread.
  void Poll();
  // Blocks until every job given has finished or `timeoutSec` has passed; true when none is left.
  // For drivers whose frames run faster than the wall clock: a result then lands on the next frame.
  bool WaitIdle(double timeoutSec);
  // The jobs still run, but their results are not handed back (their launch has ended).
  void DropResults();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelluvia
