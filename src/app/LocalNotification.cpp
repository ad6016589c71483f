#include "app/LocalNotification.h"

#include "platform/Notifications.h"
#include "platform/World.h"

namespace pelluvia {

void LocalNotification::RegisterChannel(World& world, const std::string& channelId, const std::string& title,
                                        const std::string& description) {
  if (auto* n = world.services().notifications) n->RegisterChannel(channelId, title, description);
}

void LocalNotification::AllClear(World& world) {
  if (auto* n = world.services().notifications) n->CancelAll();
}

void LocalNotification::AddSchedule(World& world, const std::string& title, const std::string& message, int /*id*/,
                                    int badgeCount, double elapsedTime, const std::string& channelId) {
  if (auto* n = world.services().notifications) n->Schedule(title, message, elapsedTime, channelId, badgeCount);
}

}  // namespace pelluvia
