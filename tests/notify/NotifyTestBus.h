// A private D-Bus session bus (a dbus-daemon of our own) and a small freedesktop notification
// server on it that records the Notify and CloseNotification calls it gets.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelluvia::testing {

class ServiceThread;

class PrivateSessionBus {
 public:
  PrivateSessionBus();  // starts dbus-daemon; address() is empty when it could not
  ~PrivateSessionBus();
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = 0;
  std::string config_;  // folder of its configuration
  std::string address_;
};

struct NotifyCall {
  std::string app, icon, summary, body, imagePath;
  std::vector<std::string> actions;  // key, label, key, label...
  uint32_t id = 0;
  std::chrono::steady_clock::time_point at;
};

class RecordingNotificationServer {
 public:
  explicit RecordingNotificationServer(const std::string& busAddress);
  ~RecordingNotificationServer();
  bool ready() const;

  std::vector<NotifyCall> notified();
  std::vector<uint32_t> closed();
  // Waits until `done` holds (checked whenever a call arrives) or `limit` has passed.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

  // Clicks notification `id` as a person would (its "default" action), then closes it, as
  // servers do: the ActionInvoked and NotificationClosed signals.
  void Click(uint32_t id);

  // Called on the server's thread.
  uint32_t OnNotify(NotifyCall call);
  void OnClose(uint32_t id);

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  std::vector<NotifyCall> notified_;
  std::vector<uint32_t> closed_;
  uint32_t nextId_ = 1;
  std::unique_ptr<ServiceThread> service_;  // last: it stops before what its calls use goes
};

}  // namespace pelluvia::testing
