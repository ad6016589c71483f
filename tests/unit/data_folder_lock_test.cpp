// One game per data folder: an advisory lock that a second holder cannot take and that the
// kernel releases when its holder dies, however it dies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "platform/SqlitePreferences.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

TEST(DataFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing::ScratchDir dir;
  // Optional, so that the lock can be let go in the middle of the test.
  std::optional<DataFolderLock> first(std::in_place, dir.path());
  ASSERT_TRUE(first->held());
  // Refused even within one process, so the lock must belong to the open file, as with flock; a
  // POSIX record lock would not conflict with its own process.
  EXPECT_FALSE(DataFolderLock(dir.path()).held());
  testing::ScratchDir other;
  EXPECT_TRUE(DataFolderLock(other.path()).held()) << "another folder is free";
  first.reset();
  EXPECT_TRUE(DataFolderLock(dir.path()).held());
}

TEST(DataFolderLock, AKilledHolderReleasesIt) {
  testing::ScratchDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    DataFolderLock lock(dir.path());
    char c = lock.held() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    // The child stays here until it is killed, so the lock's destructor does not run and the test
    // framework is not entered twice.
    for (;;) ::pause();
  }
  char c = 0;
  // Blocks until the child has tried the lock, so the parent's own attempt cannot come first.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(DataFolderLock(dir.path()).held());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Asked only after waitpid, since a kill takes effect at some later moment and the lock goes
  // when the child's files are closed.
  EXPECT_TRUE(DataFolderLock(dir.path()).held());
}

TEST(DataFolderLock, SaysWhetherTheFolderIsBusyOrUnusable) {
  testing::ScratchDir dir;
  DataFolderLock first(dir.path());
  EXPECT_TRUE(first.error().empty());
  DataFolderLock second(dir.path());
  EXPECT_TRUE(second.busy());
  EXPECT_NE(second.error().find("already running"), std::string::npos) << second.error();
  testing::WriteFile(dir / "a file", "");
  // A folder that does not exist and a path that is a plain file: both fail without counting as
  // busy, and the error names the path.
  for (std::string unusable : {dir / "missing/folder", dir / "a file"}) {
    DataFolderLock lock(unusable);
    EXPECT_FALSE(lock.held()) << unusable;
    EXPECT_FALSE(lock.busy()) << "nobody else holds " << unusable;
    EXPECT_NE(lock.error().find(unusable), std::string::npos) << lock.error();
  }
}

}  // namespace
}  // namespace pelluvia
