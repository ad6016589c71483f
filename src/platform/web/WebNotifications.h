// Reminders in the browser. The game schedules them as it goes to the background and clears
// them when it comes back; the page (page/reminders.js) shows each one at its time with the
// Notifications API while the tab is open, and hands the schedule to the maker's server for Web
// Push so that it still arrives once the tab is closed. Recorded as the headless service records.
#pragma once
#include <string>

#include "platform/headless/HeadlessServices.h"

namespace pelluvia {

class WebNotifications : public HeadlessNotifications {
 public:
  // `appTitle`: the title of a reminder the game gives none.
  WebNotifications(IEventSink* events, std::string appTitle)
      : HeadlessNotifications(events), appTitle_(std::move(appTitle)) {}
  void CancelAll() override;
  void Schedule(const std::string& title, const std::string& text, double delaySeconds, const std::string& channel,
                int badge, const std::string& kind = "") override;

 private:
  std::string appTitle_;
};

}  // namespace pelluvia
