/*
 * Gives a test service its own thread, GLib main context and bus connection. The constructor waits
 * while the new thread connects, exports the object and claims the name, then the loop serves
 * calls until the destructor ends it. Other threads reach the connection through Invoke, which
 * hands work to that loop.
 */
#include "TestBusService.h"

#include <future>

namespace pelluvia::testing {

namespace {
GDBusConnection* Serve(const std::string& address, const char* xml, const char* path, const GDBusInterfaceVTable* vtable,
                       gpointer self, const char* name) {
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (!bus) return nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
  // The object is exported before the name is requested, so whoever finds the name can call it at
  // once. The registration keeps its own reference to the interface, so the node can be released.
  bool ok = node && g_dbus_connection_register_object(bus, path, node->interfaces[0], vtable, self, nullptr, nullptr) > 0;
  if (node) g_dbus_node_info_unref(node);
  // Flag 4 means do not queue: if the name is taken, the request fails at once instead of waiting
  // for its owner to leave.
  GVariant* reply = ok ? g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", name, 4u),
                                                     G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr)
                       : nullptr;
  guint32 answer = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
  }
  if (answer != 1) {  // not the primary owner
    g_object_unref(bus);
    return nullptr;
  }
  return bus;
}
}  // namespace

ServiceThread::ServiceThread(const std::string& address, const char* xml, const char* path,
                             const GDBusInterfaceVTable* vtable, gpointer self, const char* name) {
  std::promise<bool> started;
  auto result = started.get_future();
  thread_ = std::thread([&] {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default at registration, so
    // this must precede Serve.
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    bus_ = Serve(address, xml, path, vtable, self, name);
    const bool ok = bus_ != nullptr;
    started.set_value(ok);  // the arguments are not used past here
    if (ok) g_main_loop_run(loop_);
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  });
  // Waiting here keeps the captured references valid and makes loop_ and bus_ visible to this
  // thread before Invoke uses them.
  ready_ = result.get();
}

ServiceThread::~ServiceThread() {
  // Quit from the loop's own context so it cannot be missed before the loop runs.
  if (ready_) Invoke([loop = loop_](GDBusConnection*) { g_main_loop_quit(loop); });
  // When startup failed no loop was run, so the thread ends by itself and only needs joining.
  if (thread_.joinable()) thread_.join();
}

void ServiceThread::Invoke(std::function<void(GDBusConnection*)> job) {
  // After a failed start the thread releases the loop, so the job is dropped without touching it.
  if (!ready_) return;
  struct Job {
    GDBusConnection* bus;
    std::function<void(GDBusConnection*)> run;
  };
  // From another thread this only queues the job and returns. The job lives on the heap until the
  // loop has run it, then deletes itself.
  g_main_context_invoke(g_main_loop_get_context(loop_), [](gpointer data) -> gboolean {
    auto* j = static_cast<Job*>(data);
    j->run(j->bus);
    delete j;
    return G_SOURCE_REMOVE;
  }, new Job{bus_, std::move(job)});
}

}  // namespace pelluvia::testing
