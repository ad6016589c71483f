/*
 * Forwards channel, cancel and schedule requests to the world's notification service, and does
 * nothing when the world has none, so callers need no check of their own.
 */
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
  // The 0 takes the place of the id, which the other overload ignores too; the empty kind marks a
  // reminder without a category.
  AddSchedule(world, title, message, 0, badgeCount, elapsedTime, channelId, "");
}

void LocalNotification::AddSchedule(World& world, const std::string& title, const std::string& message, int /*id*/,
                                    int badgeCount, double elapsedTime, const std::string& channelId,
                                    const std::string& kind) {
  // The service takes the delay and the channel before the badge count, unlike this helper, so the
  // arguments change places here.
  if (auto* n = world.services().notifications) n->Schedule(title, message, elapsedTime, channelId, badgeCount, kind);
}

}  // namespace pelluvia
