/*
 * Opens GIO and libnotify at run time and hands out tables of their functions. LoadGio and
 * LoadNotify each keep the outcome of the first attempt in a static, so a failed load stays null
 * until the process ends and is not tried again. A table is handed out only when its binder
 * reports ok. LoadNotify goes through LoadGio first, so a non-null NotifyApi means that GioApi is
 * there as well.
 */
#include "platform/desktop/NotifyLibrary.h"

#include "platform/DynamicLibrary.h"

namespace pelluvia {

namespace {
// A null return has already been logged with the loader's own text, so callers just pass the null
// on.
void* OpenOrLog(const char* soname) {
  std::string error;
  void* library = DynamicLibrary::Open(soname, error);
  if (!library) spdlog::error("desktop: {} cannot be loaded ({})", soname, error);
  return library;
}

GioApi* OpenGio() {
  // GIO's own dependencies bring GObject and GLib, whose functions are found through it.
  void* library = OpenOrLog("libgio-2.0.so.0");
  if (!library) return nullptr;
  // Static storage, because its address is returned and used for the rest of the process.
  static GioApi api;
  DynamicLibrary::Binder bind(library, "GIO");
  // Each pair couples an exported symbol with the member that receives it. A function added to
  // GioApi needs its pair here too, or its pointer stays null.
  bind("g_bus_get_sync", api.bus_get_sync)("g_dbus_connection_call_sync", api.dbus_connection_call_sync)(
      "g_variant_new", api.variant_new)("g_variant_new_string", api.variant_new_string)("g_variant_get", api.variant_get)(
      "g_variant_unref", api.variant_unref)("g_object_get", api.object_get)("g_object_unref", api.object_unref)(
      "g_error_free", api.error_free)("g_filename_to_uri", api.filename_to_uri)("g_free", api.free)(
      "g_main_context_default", api.main_context_default)("g_main_context_acquire", api.main_context_acquire)(
      "g_main_context_release", api.main_context_release)("g_main_context_prepare", api.main_context_prepare)(
      "g_main_context_query", api.main_context_query)("g_main_context_check", api.main_context_check)(
      "g_main_context_dispatch", api.main_context_dispatch)("g_signal_connect_data", api.signal_connect_data)(
      "g_dbus_connection_get_unique_name", api.dbus_connection_get_unique_name)(
      "g_dbus_connection_signal_subscribe", api.dbus_connection_signal_subscribe)(
      "g_dbus_connection_signal_unsubscribe", api.dbus_connection_signal_unsubscribe)(
      "g_variant_new_parsed", api.variant_new_parsed)("g_main_context_new", api.main_context_new)(
      "g_main_context_push_thread_default", api.main_context_push_thread_default)(
      "g_main_context_pop_thread_default", api.main_context_pop_thread_default)(
      "g_main_context_iteration", api.main_context_iteration)("g_main_context_unref", api.main_context_unref);
  return bind.ok() ? &api : nullptr;  // kept loaded for the life of the process
}

NotifyApi* OpenNotify() {
  void* library = OpenOrLog("libnotify.so.4");
  if (!library) return nullptr;
  static NotifyApi api;
  DynamicLibrary::Binder bind(library, "libnotify");
  bind("notify_init", api.init)("notify_uninit", api.uninit)("notify_is_initted", api.is_initted)(
      "notify_set_app_name", api.set_app_name)("notify_notification_new", api.notification_new)(
      "notify_notification_set_hint", api.notification_set_hint)("notify_notification_show", api.notification_show)(
      "notify_notification_add_action", api.notification_add_action);
  return bind.ok() ? &api : nullptr;
}
}  // namespace

const GioApi* LoadGio() {
  // The language runs this initialiser once even if several threads arrive together; the others
  // wait for it.
  static const GioApi* api = OpenGio();
  return api;
}

const NotifyApi* LoadNotify() {
  // Without GIO, libnotify is not even opened: posting a reminder also needs GIO's table, for the
  // image hint, the closed signal and releasing the notification.
  static const NotifyApi* api = LoadGio() ? OpenNotify() : nullptr;
  return api;
}

}  // namespace pelluvia
