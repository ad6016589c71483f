// One game per data folder on the desktop: the running window listens on a socket in its data
// folder, and a second launch asks it to come forward instead of starting another game. Anything
// that wants the game in front (a clicked reminder) can ask the same way, or just start the game.
//
//   socket:  <data folder>/game.sock, a stream socket that only its owner may connect to
//   request: the line "come-forward\n"
//   answer:  the line "ok\n" once the window was told to come forward; nothing else
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace pelluvia {

std::string ComeForwardSocketPath(const std::string& dataDir);

// Asks the game running on `dataDir` to come forward; true when it answered that it does. False
// at once when nobody listens there (no game, or a headless one), else after at most `wait`.
bool AskToComeForward(const std::string& dataDir, std::chrono::milliseconds wait = std::chrono::seconds(2));

// Listens while it lives (its owner holds the data folder's lock). `onRequest` runs on the
// listener's own thread, once for each request from a process of the same user.
class ComeForwardListener {
 public:
  ComeForwardListener(const std::string& dataDir, std::function<void()> onRequest);
  ~ComeForwardListener();
  ComeForwardListener(const ComeForwardListener&) = delete;
  ComeForwardListener& operator=(const ComeForwardListener&) = delete;
  bool listening() const { return fd_ >= 0; }

 private:
  void Serve();
  void Answer(int client);

  std::string path_;
  std::function<void()> onRequest_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace pelluvia
