#include "platform/desktop/ReminderHelperControl.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Log.h"
#include "platform/desktop/ReminderBook.h"

extern char** environ;

namespace pelluvia {

std::string SelfExecutable() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

ReminderHelperControl::ReminderHelperControl(std::string binary, std::string dataDir)
    : binary_(std::move(binary)), dataDir_(std::move(dataDir)) {}

ReminderHelperControl::~ReminderHelperControl() { Reap(); }

void ReminderHelperControl::Reap() {
  if (child_ > 0 && ::waitpid(child_, nullptr, WNOHANG) == child_) child_ = 0;
}

pid_t ReminderHelperControl::RunningPid() const {
  FileLock probe(ReminderHelperLockPath(dataDir_), false);
  if (probe.held()) return 0;  // nobody holds it
  int fd = ::open(ReminderHelperLockPath(dataDir_).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[32] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  ::close(fd);
  if (n <= 0) return 0;
  long pid = std::strtol(buf, nullptr, 10);
  return pid > 1 ? static_cast<pid_t>(pid) : 0;
}

void ReminderHelperControl::Wake() {
  Reap();
  // Our own child starts with the wake signal blocked, so it is kept until the child reads it.
  if (child_ > 0) {
    ::kill(child_, SIGHUP);
    return;
  }
  // The lock is held, so the process that wrote this id is alive.
  if (pid_t pid = RunningPid()) ::kill(pid, SIGHUP);
}

void ReminderHelperControl::WakeOrStart() {
  Reap();
  if (child_ > 0) {
    ::kill(child_, SIGHUP);
    return;
  }
  FileLock probe(ReminderHelperLockPath(dataDir_), false);
  if (!probe.held()) {
    // One runs; if it has not written its id yet it has not read the schedule yet either.
    probe.Release();
    if (pid_t pid = RunningPid()) ::kill(pid, SIGHUP);
    return;
  }
  probe.Release();
  Start();
}

bool ReminderHelperControl::Start() {
  if (binary_.empty()) {
    Log::Error("reminders: the game's own program is not known; no helper started");
    return false;
  }
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t files;
  ::posix_spawnattr_init(&attr);
  ::posix_spawn_file_actions_init(&files);
  sigset_t blocked, defaults;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGHUP);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGINT);
  defaults = blocked;
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  ::posix_spawnattr_setsigmask(&attr, &blocked);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string log = dataDir_ + "/reminders.log";
  ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::posix_spawn_file_actions_addclosefrom_np(&files, 3);
  std::vector<std::string> args = {binary_, "--reminders", "--data", dataDir_};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, binary_.c_str(), &files, &attr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&files);
  ::posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    Log::Error("reminders: cannot start the helper {}: {}", binary_, std::strerror(rc));
    return false;
  }
  child_ = pid;
  Log::Info("reminders: helper started, pid {}", pid);
  return true;
}

}  // namespace pelluvia
