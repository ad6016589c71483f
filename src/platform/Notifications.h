// Local notifications: channels, scheduling with a delay, cancel-all.
#pragma once
#include <string>

namespace pelluvia {

class INotificationService {
 public:
  virtual ~INotificationService() = default;
  virtual void RegisterChannel(const std::string& id, const std::string& name, const std::string& description) = 0;
  virtual void CancelAll() = 0;  // pending and shown
  // `kind` groups reminders of one sort ("hunger", "water", ...); empty when the caller gives none.
  virtual void Schedule(const std::string& title, const std::string& text, double delaySeconds,
                        const std::string& channel, int badge, const std::string& kind = "") = 0;
};

}  // namespace pelluvia
