// The freedesktop notification service on the session bus, reached through GDBus: who serves it
// now, and closing a notification that server showed.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pelluvia {

struct NotificationServer {
  std::string owner;  // unique bus name of the current org.freedesktop.Notifications
  std::string bus;    // id of the bus it is on
};

// Empty when there is no session bus or nobody serves notifications on it.
std::optional<NotificationServer> CurrentNotificationServer();
// Closes notification `id` if the server that showed it (`owner` on `bus`) is still there; a
// server since replaced is left alone, as its ids mean other notifications now.
bool CloseShownNotification(uint32_t id, const NotificationServer& shownBy);

}  // namespace pelluvia
