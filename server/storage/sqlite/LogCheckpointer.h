// Copies the write-ahead log into the database on a thread and connection of its own: once a
// second, and pass after pass while the writer asks, so that when the log reaches its bound the
// writer has only its last few groups left to copy before the log starts over.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pelluvia::server::sqlite {

class LogCheckpointer {
 public:
  explicit LogCheckpointer(std::string path);
  ~LogCheckpointer();

  // Asks for another pass as soon as the one running ends.
  void Hurry();

 private:
  void Loop();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool hurried_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace pelluvia::server::sqlite
