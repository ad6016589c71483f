/*
 * Opens an address through the desktop portal and blocks until the portal answers or the time
 * limit passes. The thread first gets a main context of its own, then subscribes to the Response
 * signal on a path worked out in advance, and only then makes the call. OnResponse stores the code
 * in a Waiting on the caller's stack while OpenUriWithPortal runs the context.
 */
#include "platform/desktop/OpenUriPortal.h"

#include <atomic>
#include <thread>

#include "platform/Log.h"
#include "platform/desktop/NotifyLibrary.h"

namespace pelluvia {

namespace {
constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr int kCallTimeoutMs = 5000;  // the portal may be started by the bus for this call

struct Waiting {
  const GioApi* g;
  // Stays -1 until OnResponse runs; the wait loop reads a value below 0 as no answer yet.
  std::atomic<int> response{-1};
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  guint32 code = 2;
  GVariant* results = nullptr;
  // The @ form hands back a new reference to the results, which is dropped unread: only the code
  // is used.
  w->g->variant_get(parameters, "(u@a{sv})", &code, &results);
  if (results) w->g->variant_unref(results);
  w->response = static_cast<int>(code);
}

// The request object the portal will answer on: known before the call, so the answer cannot
// come before the subscription to it.
std::string RequestPath(const char* uniqueName, const std::string& token) {
  // For the connection :1.42 and the token pelluvia900_1 the path ends in 1_42/pelluvia900_1: the
  // colon is dropped and dots become underscores, since an object path allows neither.
  std::string sender = uniqueName && *uniqueName == ':' ? uniqueName + 1 : (uniqueName ? uniqueName : "");
  for (char& c : sender)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

std::string NextToken() {
  // Atomic, so that threads asking at the same time still get different tokens and thus different
  // request paths.
  static std::atomic<unsigned> counter{0};
  return "pelluvia" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}
}  // namespace

PortalAnswer OpenUriWithPortal(const std::string& uri, std::chrono::milliseconds wait) {
  const GioApi* g = LoadGio();
  if (!g) return PortalAnswer::Unavailable;
  // A context of this thread's own: the answer is dispatched here, not on the game's thread.
  GMainContext* context = g->main_context_new();
  // Must come before the subscription: GDBus delivers a signal on the context that was the
  // thread's default when it was subscribed to.
  g->main_context_push_thread_default(context);
  GError* error = nullptr;
  GDBusConnection* bus = g->bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  PortalAnswer answer = PortalAnswer::Unavailable;
  if (!bus) {
    Log::Info("open: no session bus ({})", error ? error->message : "?");
  } else {
    Waiting w{g};
    const std::string token = NextToken();
    const std::string path = RequestPath(g->dbus_connection_get_unique_name(bus), token);
    const guint subscription = g->dbus_connection_signal_subscribe(
        bus, kPortal, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        OnResponse, &w, nullptr);
    // The address is a value of the message, never text of the call.
    GVariant* args = g->variant_new_parsed("('', %s, {'handle_token': <%s>})", uri.c_str(), token.c_str());
    GVariant* reply = g->dbus_connection_call_sync(bus, kPortal, "/org/freedesktop/portal/desktop",
                                                   "org.freedesktop.portal.OpenURI", "OpenURI", args,
                                                   reinterpret_cast<const GVariantType*>("(o)"),
                                                   G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
      Log::Info("open: no desktop portal ({})", error ? error->message : "?");
    } else {
      g->variant_unref(reply);
      const auto until = std::chrono::steady_clock::now() + wait;
      // The reply only names the request; the outcome comes by signal. The inner loop dispatches
      // what is ready without blocking, then the thread sleeps 20 ms. The limit counts from the
      // reply, so the time of the call itself comes on top.
      while (w.response < 0 && std::chrono::steady_clock::now() < until) {
        while (g->main_context_iteration(context, FALSE)) {
        }
        if (w.response < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const int r = w.response;
      // No answer in time counts like code 0. With a wait of zero the loop is skipped, and a
      // request the portal accepted is Opened at once.
      answer = r < 0 || r == 0 ? PortalAnswer::Opened : r == 1 ? PortalAnswer::Declined : PortalAnswer::Failed;
    }
    // w lives in this block, so the subscription that holds its address has to end before the
    // block does.
    g->dbus_connection_signal_unsubscribe(bus, subscription);
    g->object_unref(bus);
  }
  // One error serves both calls, as the second is made only when the first succeeded and left it
  // null.
  if (error) g->error_free(error);
  g->main_context_pop_thread_default(context);
  g->main_context_unref(context);
  return answer;
}

}  // namespace pelluvia
