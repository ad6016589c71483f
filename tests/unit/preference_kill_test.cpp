// Killing a saving process at any moment leaves the store readable, holding the last completed
// save or the one in progress, never a mix. A child saves in a loop, each save writing every key
// with one generation number, and reports through a pipe when a save starts and when it returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "platform/SqlitePreferences.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

constexpr int kKeys = 24;

// PELLUVIA_STORE_KILLS sets the count: 200 in the suite, 1,000 from scripts/store-kills.sh.
int Kills() {
  const char* set = std::getenv("PELLUVIA_STORE_KILLS");
  const int n = set ? std::atoi(set) : 0;
  return n > 0 ? n : 200;
}

struct Report {
  int32_t kind;  // 1: save started, 2: save returned
  int32_t generation;
};

std::string Blob(int generation) {
  std::string s = "gen " + std::to_string(generation) + ":";
  while (s.size() < 6000) s += static_cast<char>('a' + (s.size() * 7 + generation) % 26);
  return s;
}

[[noreturn]] void SaveForever(const std::string& path, int fd) {
  auto store = std::make_unique<SqlitePreferences>(path);
  for (int g = store->GetInt("generation") + 1;; ++g) {
    Report start{1, g};
    if (::write(fd, &start, sizeof start) != sizeof start) ::_exit(4);
    for (int k = 0; k < kKeys; ++k) store->SetInt("k" + std::to_string(k), g);
    store->SetString("blob", Blob(g));
    store->SetInt("generation", g);
    if (!store->Save()) ::_exit(3);
    Report done{2, g};
    if (::write(fd, &done, sizeof done) != sizeof done) ::_exit(4);
    // Now and then close and reopen: the log is checkpointed into the file on close.
    if (g % 9 == 0) store = std::make_unique<SqlitePreferences>(path);
  }
}

TEST(PreferenceKill, EveryKillLeavesTheLastCompletedSaveOrTheOneInProgress) {
  testing::ScratchDir dir;
  const std::string path = dir / "prefs.sqlite";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill timing seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 40000);

  int verified = 0;  // the generation the store held at the last check
  int midSave = 0, totalSaves = 0;
  const int kills = Kills();
  for (int kill = 0; kill < kills; ++kill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      SaveForever(path, fds[1]);
    }
    ::close(fds[1]);
    int wait = kill % 10 == 0 ? 0 : delayMicros(rng);  // some kills land while the store opens
    ::usleep(static_cast<useconds_t>(wait));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

    int started = verified, returned = verified;
    Report r;
    while (::read(fds[0], &r, sizeof r) == sizeof r) (r.kind == 1 ? started : returned) = r.generation;
    ::close(fds[0]);
    totalSaves += returned - verified;

    SqlitePreferences store(path);
    ASSERT_TRUE(store.movedAside().empty()) << "kill " << kill << ": the store was unreadable";
    const int g = store.GetInt("generation");
    ASSERT_TRUE(g == returned || g == started)
        << "kill " << kill << ": holds " << g << ", last returned save " << returned << ", started " << started;
    for (int k = 0; k < kKeys; ++k)
      ASSERT_EQ(store.GetInt("k" + std::to_string(k), -1), g == 0 ? -1 : g) << "kill " << kill << ": torn save, key " << k;
    ASSERT_EQ(store.GetString("blob"), g == 0 ? "" : Blob(g)) << "kill " << kill << ": torn save";
    if (g == started && started != returned) ++midSave;
    verified = g;
  }
  std::printf("[ kill test ] %d kills, %d saves returned, %d kills caught a save that was committed but had "
              "not returned\n",
              kills, totalSaves, midSave);
  EXPECT_GT(totalSaves, 0) << "the kills should land among saves";
}

}  // namespace
}  // namespace pelluvia
