// Static helpers over the notification service: channel, clear-all and scheduling.
#pragma once
#include <string>

namespace pelluvia {

class World;

struct LocalNotification {
  static void RegisterChannel(World& world, const std::string& channelId, const std::string& title,
                              const std::string& description);
  static void AllClear(World& world);
  // `id` is accepted and not used: the service assigns its own ids.
  static void AddSchedule(World& world, const std::string& title, const std::string& message, int id, int badgeCount,
                          double elapsedTime, const std::string& channelId);
  // The same with the reminder's kind, which the desktop service needs for its catch-up rule.
  static void AddSchedule(World& world, const std::string& title, const std::string& message, int id, int badgeCount,
                          double elapsedTime, const std::string& channelId, const std::string& kind);
};

}  // namespace pelluvia
