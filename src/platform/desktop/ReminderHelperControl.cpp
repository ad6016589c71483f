#include "platform/desktop/ReminderHelperControl.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

namespace {
// What the helper lock file says: "<pid>" while a helper runs, "done <pid>" once it ends.
std::string ReadLockText(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[48] = {};
  ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  ::close(fd);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// A helper that was killed outright leaves its id behind, and a new one may not have written its
// own yet: only a process that is a reminder helper is signalled.
bool IsReminderHelper(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string cmdline;
  try {
    cmdline.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;  // it ended while being read (ESRCH), which the stream library throws on
  }
  return cmdline.find(std::string("--reminders\0", 12)) != std::string::npos;
}
}  // namespace

pid_t ReminderHelperControl::RunningPid() const {
  FileLock probe(ReminderHelperLockPath(dataDir_), false);
  if (probe.held()) return 0;  // nobody holds it
  // Held, so the process that wrote this id is alive ("done ..." reads as 0).
  long pid = std::strtol(ReadLockText(ReminderHelperLockPath(dataDir_)).c_str(), nullptr, 10);
  return pid > 1 && IsReminderHelper(static_cast<pid_t>(pid)) ? static_cast<pid_t>(pid) : 0;
}

bool ReminderHelperControl::Signal() {
  Reap();
  if (pid_t pid = RunningPid()) {
    ::kill(pid, SIGHUP);
    return true;
  }
  if (child_ <= 0) return false;
  // Our child, and nobody holds the lock: either it has not taken it yet (it then reads the
  // schedule after us, and keeps the signal: it starts with it blocked) or it has decided to end.
  if (ReadLockText(ReminderHelperLockPath(dataDir_)) == "done " + std::to_string(child_) + "\n") {
    ::waitpid(child_, nullptr, 0);  // it is on its way out
    child_ = 0;
    return false;
  }
  ::kill(child_, SIGHUP);
  return true;
}

void ReminderHelperControl::Wake() { Signal(); }

void ReminderHelperControl::WakeOrStart() {
  if (!Signal()) Start();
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
