#include "platform/desktop/NotificationBus.h"

#include <gio/gio.h>

#include "platform/Log.h"

namespace pelluvia {

namespace {
constexpr int kCallTimeoutMs = 2000;

GDBusConnection* SessionBus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    Log::Error("reminders: no session bus: {}", error ? error->message : "?");
    if (error) g_error_free(error);
  }
  return bus;
}

// Calls a method of the bus itself that answers one string.
std::optional<std::string> AskBus(GDBusConnection* bus, const char* method, GVariant* args) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, args, G_VARIANT_TYPE("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  const gchar* s = nullptr;
  g_variant_get(reply, "(&s)", &s);
  std::string out = s ? s : "";
  g_variant_unref(reply);
  return out;
}
}  // namespace

std::optional<NotificationServer> CurrentNotificationServer() {
  GDBusConnection* bus = SessionBus();
  if (!bus) return std::nullopt;
  auto owner = AskBus(bus, "GetNameOwner", g_variant_new("(s)", "org.freedesktop.Notifications"));
  auto id = AskBus(bus, "GetId", nullptr);
  g_object_unref(bus);
  if (!owner || !id) return std::nullopt;
  return NotificationServer{*owner, *id};
}

bool CloseShownNotification(uint32_t id, const NotificationServer& shownBy) {
  if (shownBy.owner.empty()) return false;
  GDBusConnection* bus = SessionBus();
  if (!bus) return false;
  bool closed = false;
  if (AskBus(bus, "GetId", nullptr) == shownBy.bus) {
    // To the unique name, not the well-known one: a new server has new ids.
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, shownBy.owner.c_str(), "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "CloseNotification",
                                                  g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                  kCallTimeoutMs, nullptr, &error);
    if (reply) {
      g_variant_unref(reply);
      closed = true;
    } else {
      Log::Info("reminders: notification {} not closed: {}", id, error ? error->message : "?");
    }
    if (error) g_error_free(error);
  }
  g_object_unref(bus);
  return closed;
}

}  // namespace pelluvia
