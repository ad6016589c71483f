/*
 * Serves the portal's OpenURI method on a test's bus and records each address without opening it.
 * The service thread passes a call to OnOpenUri, which stores the address and builds the request
 * path; OnMethod replies with that path, then signals the chosen response on it. The test's thread
 * reads the addresses through opened(), under the same mutex.
 */
#include "RecordingPortal.h"

#include "TestBusService.h"


namespace pelluvia::testing {

namespace {
constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenURI">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/>
      <arg type="o" direction="out"/>
    </method>
  </interface>
</node>)";

void OnMethod(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar*, GVariant* params,
              GDBusMethodInvocation* invocation, gpointer self) {
  auto* portal = static_cast<RecordingPortal*>(self);
  const gchar *parent, *uri;
  GVariant* options;
  g_variant_get(params, "(&s&s@a{sv})", &parent, &uri, &options);
  // Stays empty when the caller gave no handle_token, since a failed lookup leaves it untouched.
  const gchar* token = "";
  g_variant_lookup(options, "handle_token", "&s", &token);
  // Must come before options is released, because token points into it.
  const std::string path = portal->OnOpenUri(sender, uri, token);
  g_variant_unref(options);
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
  // The answer follows the reply, as the real portal's does once a handler was chosen.
  g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                g_variant_new("(u@a{sv})", portal->response(), g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                                nullptr);
}
}  // namespace

// The response is set before the service starts and not changed afterwards, so its thread reads it
// without the lock.
RecordingPortal::RecordingPortal(const std::string& busAddress, unsigned response) : response_(response) {
  static const GDBusInterfaceVTable vtable = {OnMethod, nullptr, nullptr, {}};
  service_ = std::make_unique<ServiceThread>(busAddress, kInterface, "/org/freedesktop/portal/desktop", &vtable, this,
                                             "org.freedesktop.portal.Desktop");
}

RecordingPortal::~RecordingPortal() = default;

bool RecordingPortal::ready() const { return service_->ready(); }

std::string RecordingPortal::OnOpenUri(const std::string& sender, const std::string& uri, const std::string& token) {
  std::lock_guard lock(mu_);
  opened_.push_back(uri);
  // Follows the portal's naming rule, which lets a client subscribe to the path before it calls:
  // sender ":1.42" with token "abc" gives ".../request/1_42/abc".
  std::string name = sender.substr(sender.empty() ? 0 : 1);
  for (char& c : name)
    if (c == '.') c = '_';
  return "/org/freedesktop/portal/desktop/request/" + name + "/" + (token.empty() ? "t" : token);
}

std::vector<std::string> RecordingPortal::opened() {
  std::lock_guard lock(mu_);
  return opened_;
}

}  // namespace pelluvia::testing
