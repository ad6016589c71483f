/*
 * Keeps a short queue of messages stamped with game time and works out how opaque each one is now.
 * Expired messages leave the queue when it is read, not on a timer, so the const readers change
 * it.
 */
#include "platform/Toasts.h"

#include <algorithm>

namespace pelluvia {

void Toasts::Post(std::string text, double seconds) {
  if (text.empty()) return;
  // Emitted first, because the next line moves the text away.
  if (events_) events_->Emit("toast", {{"text", text}});
  live_.push_back({std::move(text), Now(), std::max(seconds, 2 * kFadeSeconds), nextId_++});
  while (live_.size() > kMaxShown) live_.pop_front();
}

void Toasts::SetTime(const Time* time) {
  // The old stamps mean nothing on another clock.
  if (time != time_) live_.clear();
  time_ = time;
}

void Toasts::Expire() const {
  const double now = Now();
  std::erase_if(live_, [&](const Toast& t) { return now >= t.shownAt + t.seconds; });
}

std::vector<Toasts::Shown> Toasts::Visible() const {
  Expire();
  std::vector<Shown> out;
  const double now = Now();
  for (const Toast& t : live_) {
    const double age = now - t.shownAt, left = t.shownAt + t.seconds - now;
    // With a fade of 0.35 s, an age of 0.07 s gives 0.2, and so does 0.07 s left.
    const double a = std::clamp(std::min(age, left) / kFadeSeconds, 0.0, 1.0);
    out.push_back({&t, static_cast<float>(a)});
  }
  return out;
}

nlohmann::json Toasts::ToJson() const {
  Expire();
  nlohmann::json out = nlohmann::json::array();
  for (const Toast& t : live_) out.push_back(t.text);
  return out;
}

}  // namespace pelluvia
