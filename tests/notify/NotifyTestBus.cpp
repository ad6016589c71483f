/*
 * Runs a dbus-daemon for a test and answers the desktop notification interface on it, keeping a
 * record of what clients send. The bus comes first: its address goes to the server, whose service
 * thread takes method calls in OnMethod and hands them to OnNotify and OnClose. Those append to
 * lists under a mutex, while the test's thread reads copies, waits for changes and sends clicks
 * back as signals. An empty address or a false ready() means that setup failed.
 */
#include "NotifyTestBus.h"

#include "TestBusService.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pelluvia::testing {

namespace {
// No service directories: nothing installed on the machine is started on demand, so the only
// notification server is the test's own.
constexpr const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  config_ = (std::filesystem::temp_directory_path() / "pelluvia-bus-XXXXXX").string();
  if (!::mkdtemp(config_.data())) return;
  const std::string configFile = config_ + "/session.conf";
  // The temporary stream closes at the end of this statement, so the configuration is on disk
  // before the daemon starts.
  std::ofstream(configFile) << kBusConfig;
  const std::string configArg = "--config-file=" + configFile;
  int fds[2];
  if (::pipe(fds) != 0) return;
  pid_ = ::fork();
  // The child's stdout becomes the pipe, where the daemon prints its address. If exec fails, the
  // exit closes the pipe and the parent reads end of file.
  if (pid_ == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execlp("dbus-daemon", "dbus-daemon", configArg.c_str(), "--nofork", "--nopidfile", "--print-address=1",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  // Blocks until the daemon has printed a whole line, so the bus has an address once the
  // constructor returns. The parent closed its own write end first; otherwise a dead child would
  // leave this read waiting forever.
  std::string line;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(fds[0]);
  address_ = line;
}

PrivateSessionBus::~PrivateSessionBus() {
  // Guards against 0 (never forked) and -1 (fork failed): kill() would take those as a process
  // group or every process it may signal. Waiting reaps the child before its folder is removed.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!config_.empty()) std::filesystem::remove_all(config_, ec);
}

namespace {
// GDBus checks calls against this description before OnMethod sees them, so the argument types
// there must match it.
constexpr const char* kInterface = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>)";

void OnMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* params,
              GDBusMethodInvocation* invocation, gpointer self) {
  auto* server = static_cast<RecordingNotificationServer*>(self);
  const std::string m = method;
  if (m == "Notify") {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    gint32 timeout;
    GVariant *actions, *hints;
    // The & strings point into params and are copied into the NotifyCall below; the @ values are
    // new references that must be released.
    g_variant_get(params, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    NotifyCall call{app, icon, summary, body, "", {}, 0, std::chrono::steady_clock::now()};
    GVariantIter it;
    g_variant_iter_init(&it, actions);
    for (const gchar* a; g_variant_iter_next(&it, "&s", &a);) call.actions.push_back(a);
    const gchar* image = nullptr;
    // The path belongs to hints, so it is copied before hints is released.
    if (g_variant_lookup(hints, "image-path", "&s", &image)) call.imagePath = image;
    g_variant_unref(actions);
    g_variant_unref(hints);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", server->OnNotify(call)));
  } else if (m == "CloseNotification") {
    guint32 id;
    g_variant_get(params, "(u)", &id);
    server->OnClose(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (m == "GetCapabilities") {
    const gchar* caps[] = {"body", "icon-static", "actions", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else {
    // Only GetServerInformation is left, as GDBus itself rejects methods that the interface does
    // not declare.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "recorder", "test", "1", "1.2"));
  }
}
}  // namespace

// Calls may arrive on the service's thread before this constructor returns; the mutex, lists and
// counter they use are declared before service_ and so already exist.
RecordingNotificationServer::RecordingNotificationServer(const std::string& busAddress) {
  static const GDBusInterfaceVTable vtable = {OnMethod, nullptr, nullptr, {}};
  service_ = std::make_unique<ServiceThread>(busAddress, kInterface, "/org/freedesktop/Notifications", &vtable, this,
                                             "org.freedesktop.Notifications");
}

RecordingNotificationServer::~RecordingNotificationServer() = default;

bool RecordingNotificationServer::ready() const { return service_->ready(); }

void RecordingNotificationServer::Click(uint32_t id) {
  // Queued for the service's thread, so Click may return before the signals are sent. The action
  // goes first, while the notification still counts as open; reason 2 means dismissed by the user.
  service_->Invoke([id](GDBusConnection* bus) {
    const char* path = "/org/freedesktop/Notifications";
    const char* iface = "org.freedesktop.Notifications";
    g_dbus_connection_emit_signal(bus, nullptr, path, iface, "ActionInvoked", g_variant_new("(us)", id, "default"), nullptr);
    g_dbus_connection_emit_signal(bus, nullptr, path, iface, "NotificationClosed", g_variant_new("(uu)", id, 2u), nullptr);
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  });
}

uint32_t RecordingNotificationServer::OnNotify(NotifyCall call) {
  std::lock_guard lock(mu_);
  // Ids count up from 1 in the order of arrival, and the stored copy carries the same id that the
  // client gets.
  call.id = nextId_++;
  notified_.push_back(call);
  changed_.notify_all();
  return call.id;
}

void RecordingNotificationServer::OnClose(uint32_t id) {
  std::lock_guard lock(mu_);
  closed_.push_back(id);
  changed_.notify_all();
}

std::vector<NotifyCall> RecordingNotificationServer::notified() {
  std::lock_guard lock(mu_);
  return notified_;
}

std::vector<uint32_t> RecordingNotificationServer::closed() {
  std::lock_guard lock(mu_);
  return closed_;
}

// Checks `done` at least once, even with a zero limit.
bool RecordingNotificationServer::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock lock(mu_);
  while (true) {
    // `done` usually calls notified() or closed(), which take this same mutex, so it must run
    // unlocked.
    lock.unlock();
    bool ok = done();
    lock.lock();
    if (ok) return true;
    // A call arriving between the check and this wait would wake nobody, so the wait lasts at most
    // 100 ms before `done` is checked again.
    if (changed_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(100))) ==
            std::cv_status::timeout &&
        std::chrono::steady_clock::now() >= deadline)
      return false;
  }
}

}  // namespace pelluvia::testing
