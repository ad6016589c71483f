// The running window's socket in its data folder: the one request it answers, and to whom.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/desktop/ComeForward.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

// Sends `request` to the socket and returns what came back before it closed.
std::string Exchange(const std::string& path, const std::string& request) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Copying one byte less than the field holds, into a zeroed address, keeps the path terminated;
  // a longer path would be cut.
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    (void)!::write(fd, request.data(), request.size());
    ::shutdown(fd, SHUT_WR);
    char buffer[64];
    // The writing side is already shut, which tells the listener that the request is complete,
    // while the reply can still be read until the listener closes.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // Also empty when the connection failed, so a caller must first know that somebody listens.
  return reply;
}

TEST(ComeForward, TheRunningGameAnswersItsOwnersRequestAndNothingElse) {
  testing::ScratchDir data;
  EXPECT_FALSE(AskToComeForward(data.path())) << "nobody listens yet";
  // Atomic because the test's own thread waits inside AskToComeForward while the listener answers
  // and runs the callback.
  std::atomic<int> asked{0};
  {
    ComeForwardListener listener(data.path(), [&] { ++asked; });
    ASSERT_TRUE(listener.listening());
    struct stat st{};
    ASSERT_EQ(::stat(ComeForwardSocketPath(data.path()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the owner's only";

    EXPECT_TRUE(AskToComeForward(data.path()));
    // Read straight after the answer, with no waiting: the callback has to run before the listener
    // replies.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Exchange(ComeForwardSocketPath(data.path()), "quit\n"), "");
    EXPECT_EQ(Exchange(ComeForwardSocketPath(data.path()), std::string(200, 'x')), "");
    EXPECT_EQ(asked, 1) << "other requests do nothing";
    EXPECT_TRUE(AskToComeForward(data.path()));
    EXPECT_EQ(asked, 2);
  }
  EXPECT_FALSE(std::filesystem::exists(ComeForwardSocketPath(data.path()))) << "removed when the game ends";
  EXPECT_FALSE(AskToComeForward(data.path()));
}

TEST(ComeForward, ASocketLeftByACrashedGameIsTakenOver) {
  testing::ScratchDir data;
  { ComeForwardListener first(data.path(), [] {}); }
  // A listener that ends normally removes its socket, so a plain file takes its place here.
  // Binding to a path that exists fails, so the new listener has to clear it first.
  testing::WriteFile(ComeForwardSocketPath(data.path()), "left over");
  std::atomic<int> asked{0};
  ComeForwardListener listener(data.path(), [&] { ++asked; });
  ASSERT_TRUE(listener.listening());
  EXPECT_TRUE(AskToComeForward(data.path()));
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace pelluvia
