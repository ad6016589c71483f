// A service of a test's own on a private session bus, served on a thread and main loop of its
// own: its connection, one exported object and the well-known name it answers to.
#pragma once
#include <gio/gio.h>

#include <functional>
#include <string>
#include <thread>

namespace pelluvia::testing {

class ServiceThread {
 public:
  // Exports the first interface of `xml` at `path` (calls go to `vtable` with `self`) and takes
  // `name` as its primary owner; ready() says whether all of it worked.
  ServiceThread(const std::string& address, const char* xml, const char* path, const GDBusInterfaceVTable* vtable,
                gpointer self, const char* name);
  ~ServiceThread();  // ends the loop, closes the connection
  bool ready() const { return ready_; }
  // Runs `job` with the connection on the service's thread (signals are sent from there).
  void Invoke(std::function<void(GDBusConnection*)> job);

 private:
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  bool ready_ = false;
};

}  // namespace pelluvia::testing
