// Local notifications on the desktop: the schedule is written beside the preference store and a
// reminder helper (the same program, `--reminders`) shows each one at its time through the
// freedesktop notification service, also while the game is closed. The first scheduling writes
// an autostart entry so the helper comes back after a reboot.
#pragma once
#include <map>
#include <string>

#include "platform/Events.h"
#include "platform/Notifications.h"
#include "platform/desktop/ReminderHelperControl.h"

namespace pelluvia {

class DesktopNotifications : public INotificationService {
 public:
  // `events`: also report what is scheduled and cleared as "notify" events (may be null).
  DesktopNotifications(const std::string& dataDir, std::string appTitle, IEventSink* events = nullptr,
                       std::string binary = SelfExecutable());

  void RegisterChannel(const std::string& id, const std::string& name, const std::string& description) override;
  void CancelAll() override;
  void Schedule(const std::string& title, const std::string& text, double delaySeconds, const std::string& channel,
                int badge, const std::string& kind = "") override;

 private:
  std::string dataDir_, appTitle_, binary_;
  IEventSink* events_;
  ReminderHelperControl helper_;
  std::map<std::string, std::string> channelNames_;
  bool known_clear_ = false;  // nothing pending or shown since our last clear-all
  bool autostartWritten_ = false;
};

}  // namespace pelluvia
