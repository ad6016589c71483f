// Short messages to the player that fade by themselves: where a picture went, a link nothing could
// open, a save that failed. Any service or component posts one; every back end draws the live ones
// over the game (the shared renderer), and each post is a "toast" event for the headless driver.
#pragma once
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Time.h"

namespace pelluvia {

class Toasts {
 public:
  static constexpr double kSeconds = 3.5;   // on screen, fades included
  static constexpr double kFadeSeconds = 0.35;
  static constexpr size_t kMaxShown = 3;    // the oldest gives way beyond this

  explicit Toasts(IEventSink* events) : events_(events) {}

  void Post(std::string text, double seconds = kSeconds);
  // The game time the toasts are timed by (a launch's world); a new launch starts with none.
  void SetTime(const Time* time);

  struct Toast {
    std::string text;
    double shownAt = 0, seconds = kSeconds;
    long long id = 0;
  };
  // The live ones, oldest first, with their opacity now (0 to 1).
  struct Shown {
    const Toast* toast;
    float alpha;
  };
  std::vector<Shown> Visible() const;
  nlohmann::json ToJson() const;  // texts of the live ones, for the driver's dump

 private:
  double Now() const { return time_ ? time_->time : 0; }
  void Expire() const;

  IEventSink* events_;
  const Time* time_ = nullptr;
  mutable std::deque<Toast> live_;
  long long nextId_ = 1;
};

}  // namespace pelluvia
