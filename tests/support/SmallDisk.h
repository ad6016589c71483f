// A real small disk for one test: a tmpfs mounted over a scratch folder inside a private mount
// namespace of a forked child, so a full disk or a read-only folder is the kernel's own and
// vanishes with the child. Needs the right to make mount namespaces (root here; elsewhere an
// unprivileged user namespace), else the test is skipped.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "support/ScratchDir.h"

namespace pelluvia::testing {

class SmallDisk {
 public:
  explicit SmallDisk(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes a file until the disk takes no more.
  void Fill() {
    int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    static const std::string block(65536, '\0');
    for (size_t size = block.size(); size > 0; size /= 2)
      while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    ::close(fd);
  }
  void Free() { ::unlink(Filler().c_str()); }
  bool ReadOnly(bool on) {
    return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr) == 0;
  }

 private:
  std::string Filler() const { return path_ + "/.filler"; }
  std::string path_;
};

inline bool WriteProcFile(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// Runs `body` in a child with a disk of `bytes` mounted at SmallDisk::path(). What the body finds
// wrong it reports with the usual assertions (the child prints them); the test fails when any did.
// Returns false when no disk could be made here: skip then.
inline bool WithSmallDisk(size_t bytes, const std::function<void(SmallDisk&)>& body) {
  ScratchDir mountPoint;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
          !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        ::_exit(77);
    }
    // Nothing mounted here reaches the rest of the machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, options.c_str()) != 0) ::_exit(77);
    SmallDisk disk(mountPoint.path());
    body(disk);
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the small-disk part failed (above), status " << status;
  return true;
}

}  // namespace pelluvia::testing
