/*
 * Finds out which server shows desktop notifications on the session bus, and later closes a
 * notification on that same server. CurrentNotificationServer pairs the server's unique name with
 * the bus id; CloseShownNotification takes that pair back and acts only if the bus id still
 * matches. Both get their GIO functions from LoadGio, a connection from SessionBus and answers
 * through AskBus. The method calls block, each for at most kCallTimeoutMs.
 */
#include "platform/desktop/NotificationBus.h"

#include "platform/Log.h"
#include "platform/desktop/NotifyLibrary.h"

namespace pelluvia {

namespace {
constexpr int kCallTimeoutMs = 2000;

// The caller owns the returned reference and must drop it with object_unref; on null the reason is
// already logged.
GDBusConnection* SessionBus(const GioApi& g) {
  GError* error = nullptr;
  GDBusConnection* bus = g.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    Log::Error("reminders: no session bus: {}", error ? error->message : "?");
    if (error) g.error_free(error);
  }
  return bus;
}

// Calls a method of the bus itself that answers one string.
std::optional<std::string> AskBus(const GioApi& g, GDBusConnection* bus, const char* method, GVariant* args) {
  GError* error = nullptr;
  // A type string is a valid GVariantType; the checking macro would call into GLib unloaded.
  GVariant* reply = g.dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, args,
                                                reinterpret_cast<const GVariantType*>("(s)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  // A timeout, an error from the bus and a reply of another type than (s) all end here, so callers
  // see one kind of failure.
  if (!reply) {
    if (error) g.error_free(error);
    return std::nullopt;
  }
  const gchar* s = nullptr;
  // &s borrows the text from the reply, so it is copied into out before the reply is released.
  g.variant_get(reply, "(&s)", &s);
  std::string out = s ? s : "";
  g.variant_unref(reply);
  return out;
}
}  // namespace

std::optional<NotificationServer> CurrentNotificationServer() {
  const GioApi* g = LoadGio();
  if (!g) return std::nullopt;
  GDBusConnection* bus = SessionBus(*g);
  if (!bus) return std::nullopt;
  auto owner = AskBus(*g, bus, "GetNameOwner", g->variant_new("(s)", "org.freedesktop.Notifications"));
  auto id = AskBus(*g, bus, "GetId", nullptr);
  g->object_unref(bus);
  if (!owner || !id) return std::nullopt;
  return NotificationServer{*owner, *id};
}

bool CloseShownNotification(uint32_t id, const NotificationServer& shownBy) {
  if (shownBy.owner.empty()) return false;
  const GioApi* g = LoadGio();
  if (!g) return false;
  GDBusConnection* bus = SessionBus(*g);
  if (!bus) return false;
  bool closed = false;
  // A failed AskBus gives nullopt, which compares unequal to any string, even an empty one, so an
  // unanswered GetId closes nothing.
  if (AskBus(*g, bus, "GetId", nullptr) == shownBy.bus) {
    // To the unique name, not the well-known one: a new server has new ids.
    GError* error = nullptr;
    GVariant* reply = g->dbus_connection_call_sync(bus, shownBy.owner.c_str(), "/org/freedesktop/Notifications",
                                                   "org.freedesktop.Notifications", "CloseNotification",
                                                   g->variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                   kCallTimeoutMs, nullptr, &error);
    if (reply) {
      g->variant_unref(reply);
      closed = true;
    } else {
      Log::Info("reminders: notification {} not closed: {}", id, error ? error->message : "?");
    }
    if (error) g->error_free(error);
  }
  g->object_unref(bus);
  return closed;
}

}  // namespace pelluvia
