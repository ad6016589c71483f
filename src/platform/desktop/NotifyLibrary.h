// libnotify and GIO, loaded when reminders are shown or closed (GIO also when an address is opened)
// rather than linked: the game itself needs them only for those, and loading the GLib object
// system with them costs every start a few milliseconds before its first line runs.
#pragma once
#include <gio/gio.h>
#include <libnotify/notify.h>

namespace pelluvia {

struct GioApi {
  GDBusConnection* (*bus_get_sync)(GBusType type, GCancellable* cancellable, GError** error);
  GVariant* (*dbus_connection_call_sync)(GDBusConnection* connection, const gchar* bus_name,
                                         const gchar* object_path, const gchar* interface_name,
                                         const gchar* method_name, GVariant* parameters,
                                         const GVariantType* reply_type, GDBusCallFlags flags, gint timeout_msec,
                                         GCancellable* cancellable, GError** error);
  GVariant* (*variant_new)(const gchar* format_string, ...);
  GVariant* (*variant_new_string)(const gchar* string);
  void (*variant_get)(GVariant* value, const gchar* format_string, ...);
  void (*variant_unref)(GVariant* value);
  void (*object_get)(gpointer object, const gchar* first_property_name, ...);
  void (*object_unref)(gpointer object);
  void (*error_free)(GError* error);
  gchar* (*filename_to_uri)(const gchar* filename, const gchar* hostname, GError** error);
  void (*free)(gpointer mem);
  // The default main context, run from the reminder helper's own wait (the notification server's
  // signals are dispatched on it).
  GMainContext* (*main_context_default)();
  gboolean (*main_context_acquire)(GMainContext* context);
  void (*main_context_release)(GMainContext* context);
  gboolean (*main_context_prepare)(GMainContext* context, gint* priority);
  gint (*main_context_query)(GMainContext* context, gint max_priority, gint* timeout, GPollFD* fds, gint n_fds);
  gboolean (*main_context_check)(GMainContext* context, gint max_priority, GPollFD* fds, gint n_fds);
  void (*main_context_dispatch)(GMainContext* context);
  gulong (*signal_connect_data)(gpointer instance, const gchar* signal, GCallback handler, gpointer data,
                                GClosureNotify destroy, GConnectFlags flags);
  // The desktop portal's requests answer by a signal, waited for on a context of the caller's own.
  const gchar* (*dbus_connection_get_unique_name)(GDBusConnection* connection);
  guint (*dbus_connection_signal_subscribe)(GDBusConnection* connection, const gchar* sender,
                                           const gchar* interface_name, const gchar* member,
                                           const gchar* object_path, const gchar* arg0, GDBusSignalFlags flags,
                                           GDBusSignalCallback callback, gpointer user_data,
                                           GDestroyNotify user_data_free_func);
  void (*dbus_connection_signal_unsubscribe)(GDBusConnection* connection, guint subscription_id);
  GVariant* (*variant_new_parsed)(const gchar* format, ...);
  GMainContext* (*main_context_new)();
  void (*main_context_push_thread_default)(GMainContext* context);
  void (*main_context_pop_thread_default)(GMainContext* context);
  gboolean (*main_context_iteration)(GMainContext* context, gboolean may_block);
  void (*main_context_unref)(GMainContext* context);
};

struct NotifyApi {
  gboolean (*init)(const char* app_name);
  void (*uninit)();
  gboolean (*is_initted)();
  void (*set_app_name)(const char* app_name);
  NotifyNotification* (*notification_new)(const char* summary, const char* body, const char* icon);
  void (*notification_set_hint)(NotifyNotification* notification, const char* key, GVariant* value);
  gboolean (*notification_show)(NotifyNotification* notification, GError** error);
  void (*notification_add_action)(NotifyNotification* notification, const char* action, const char* label,
                                  NotifyActionCallback callback, gpointer user_data, GFreeFunc free_func);
};

// Loaded once; null (with the reason logged) when the library cannot be loaded.
const GioApi* LoadGio();
const NotifyApi* LoadNotify();

}  // namespace pelluvia
