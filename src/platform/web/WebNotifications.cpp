/*
 * Passes each reminder to the headless base class first, then to the page's scheduler if the page
 * has one. Clearing takes the same two steps, so the record and the page's schedule stay in line.
 */
#include "platform/web/WebNotifications.h"

#include <emscripten.h>

namespace {

EM_JS(void, PelluviaReminderAdd, (double atSeconds, const char* title, const char* text, const char* kind), {
  if (Module.reminders) Module.reminders.add(atSeconds, UTF8ToString(title), UTF8ToString(text), UTF8ToString(kind));
});

EM_JS(void, PelluviaRemindersClear, (), {
  if (Module.reminders) Module.reminders.clear();
});

// Date.now() counts milliseconds; at 1000 s on this clock, a delay of 90 gives the page 1090.
EM_JS(double, PelluviaNowSeconds, (), { return Date.now() / 1000; });

}  // namespace

namespace pelluvia {

void WebNotifications::CancelAll() {
  HeadlessNotifications::CancelAll();
  PelluviaRemindersClear();
}

void WebNotifications::Schedule(const std::string& title, const std::string& text, double delaySeconds,
                                const std::string& channel, int badge, const std::string& kind) {
  // The record gets the title as given, even when empty; only the page's copy falls back to
  // appTitle_.
  HeadlessNotifications::Schedule(title, text, delaySeconds, channel, badge, kind);
  // The page and the push server keep wall-clock times: a delay would drift while the tab sleeps.
  PelluviaReminderAdd(PelluviaNowSeconds() + delaySeconds, (title.empty() ? appTitle_ : title).c_str(), text.c_str(),
                      kind.c_str());
}

}  // namespace pelluvia
