// The real reminder path: the headless game with the desktop notification service schedules,
// quits, and its detached helper posts through libnotify to a notification server of our own on
// a private session bus.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "NotifyTestBus.h"
#include "platform/Clock.h"
#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/ReminderBook.h"
#include "platform/desktop/ReminderHelperControl.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

using namespace std::chrono_literals;
using testing::NotifyCall;

const std::string kIconUri = std::string("file://") + PELLUVIA_TEST_ASSET_DIR + "/Sprites/notify/icon_0.png";
const std::string kImageUri = std::string("file://") + PELLUVIA_TEST_ASSET_DIR + "/Sprites/notify/icon_1.png";
// 56 % hunger with the development build's one-minute hunger: the 50 % warning is 3.6 s ahead.
const std::string kScheduleSoon = "frames 10\npref int hungryParam 56\npause\n";

// Polls `done` every 50 ms for at most `limit`.
bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class DesktopReminders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  }

  void TearDown() override {
    if (pid_t pid = HelperPid()) ::kill(pid, SIGTERM);
    EXPECT_TRUE(Eventually([&] { return HelperPid() == 0; }, 5s));
    for (pid_t child : helperChildren) ::waitpid(child, nullptr, 0);
  }

  void StartServer() {
    server = std::make_unique<testing::RecordingNotificationServer>(bus.address());
    ASSERT_TRUE(server->ready());
  }

  testing::ProgramResult Game(const std::string& script) {
    testing::WriteFile(work / "script", script);
    return testing::RunProgram({PELLUVIA_BINARY, "--headless", "--dev", "--lang", "en", "--data", data.path(),
                                "--notifications", "desktop", work / "script"});
  }

  // Starts a helper the way the autostart entry does, its output in `logName` of the work folder.
  pid_t StartHelper(const std::string& logName = "helper.log") {
    const pid_t child = ::fork();
    if (child == 0) {
      int log = ::open((work / logName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execl(PELLUVIA_BINARY, PELLUVIA_BINARY, "--reminders", "--data", data.path().c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    helperChildren.push_back(child);
    return child;
  }

  pid_t HelperPid() { return ReminderHelperControl(PELLUVIA_BINARY, data.path()).RunningPid(); }
  ReminderBook Book() { return ReadReminderBook(ReminderBookPath(data.path())); }
  std::vector<NotifyCall> Notified() { return server ? server->notified() : std::vector<NotifyCall>{}; }

  testing::ScratchDir data, config, work;
  testing::PrivateSessionBus bus;
  std::unique_ptr<testing::RecordingNotificationServer> server;
  std::vector<pid_t> helperChildren;
};

std::vector<nlohmann::json> EventsOf(const testing::ProgramResult& r, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (auto& e : r.Events())
    if (e.value("event", "") == kind) out.push_back(e);
  return out;
}

TEST_F(DesktopReminders, ArrivesAfterTheGameHasQuitWithTextAndIcons) {
  StartServer();
  auto run = Game(kScheduleSoon);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto exited = std::chrono::steady_clock::now();
  auto scheduled = EventsOf(run, "notify");
  ASSERT_EQ(scheduled.size(), 15u);  // 4 hunger, 2 water, 9 weekly
  EXPECT_EQ(scheduled[0]["text"], "Jellyfish requests to feed.");
  EXPECT_EQ(scheduled[0]["kind"], "hunger");
  EXPECT_TRUE(Notified().empty()) << "shown before the game had gone";

  ASSERT_TRUE(server->WaitUntil([&] { return !Notified().empty(); }, 10s));
  NotifyCall n = Notified()[0];
  EXPECT_GT(n.at, exited);
  EXPECT_EQ(n.app, "Pelluvia");
  EXPECT_EQ(n.summary, "Pelluvia");  // the reminder's title is empty
  EXPECT_EQ(n.body, "Jellyfish requests to feed.");
  EXPECT_EQ(n.icon, kIconUri);
  EXPECT_EQ(n.imagePath, kImageUri);
  EXPECT_NE(HelperPid(), 0) << "the helper waits for the later reminders";

  ASSERT_TRUE(Eventually([&] { return Book().shown.size() == 1; }, 5s));
  EXPECT_EQ(Book().shown[0].id, n.id);
  EXPECT_EQ(Book().pending.size(), 14u);
  const std::string entry = testing::ReadFile(AutostartEntryPath(data.path()));
  EXPECT_NE(entry.find(std::string("Exec=\"") + PELLUVIA_BINARY + "\" \"--reminders\" \"--data\" \"" + data.path() +
                       "\"\n"),
            std::string::npos)
      << entry;

  // The next launch clears everything: the shown one is closed and the helper ends.
  run = Game("frames 2\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(server->closed(), std::vector<uint32_t>{n.id});
  EXPECT_TRUE(Eventually([&] { return HelperPid() == 0; }, 5s));
  EXPECT_TRUE(Book().empty());
  EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath(data.path()))) << "all clear: the entry goes";
}

TEST_F(DesktopReminders, NothingArrivesAfterAResume) {
  StartServer();
  auto run = Game(kScheduleSoon + "resume\nframes 2\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto scheduled = EventsOf(run, "notify");
  ASSERT_FALSE(scheduled.empty());
  int64_t firstAt = 0;
  ASSERT_TRUE(ParseIsoTime(scheduled[0]["at"].get<std::string>(), firstAt));
  EXPECT_TRUE(Eventually([&] { return HelperPid() == 0; }, 5s)) << "the clear-all ends the helper";
  EXPECT_TRUE(Book().pending.empty());

  // Past the first fire time, nothing has come.
  const auto untilDue = std::chrono::milliseconds(firstAt / 1000 - NowUnixMillis()) + 1500ms;
  EXPECT_FALSE(server->WaitUntil([&] { return !Notified().empty(); }, std::max(untilDue, 0ms)));
}

// A process's command line, or "" for one that ended while it was read (the read then fails with
// ESRCH, which the stream library throws on): the machine's other processes come and go.
std::string CommandLineOf(const std::filesystem::path& proc) {
  try {
    return testing::ReadFile(proc.string() + "/cmdline");
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

// Helpers of this data folder alive now, by their command line.
int HelpersOf(const std::string& dataDir) {
  int count = 0;
  for (const auto& proc : std::filesystem::directory_iterator("/proc")) {
    std::string cmdline = CommandLineOf(proc.path());
    if (cmdline.find(std::string("--reminders\0--data\0", 19) + dataDir + '\0') != std::string::npos) ++count;
  }
  return count;
}

TEST_F(DesktopReminders, GoingToTheBackgroundAgainAndAgainLeavesOneHelperWithTheLastSchedule) {
  std::string script = "frames 10\n";
  for (int i = 0; i < 5; ++i) script += "pause\nresume\nframes 1\n";
  auto run = Game(script + "pause\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(EventsOf(run, "notify").size(), 6u * 15u);
  ASSERT_TRUE(Eventually([&] { return HelpersOf(data.path()) == 1 && HelperPid() != 0; }, 5s))
      << HelpersOf(data.path()) << " helpers";
  EXPECT_EQ(Book().pending.size(), 15u);
}

// Removes a folder as `rm -rf` does, and again while it fails: the helper of the run before may be
// between its look at the folder and its next use of it, and make its edit lock anew meanwhile
// (the removal then finds the folder not empty), before it wakes to the removal and ends.
bool RemoveFolder(const std::string& dir) {
  return Eventually(
      [&] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        return !ec;
      },
      5s);
}

// Before, each run's helper kept the lock of a file since deleted and read the new folder's
// schedule: one helper more per run, all showing the same reminders.
TEST_F(DesktopReminders, AFolderRemovedAndMadeAnewBetweenRunsKeepsOneHelper) {
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(RemoveFolder(data.path()));
    auto run = Game(kScheduleSoon);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_TRUE(Eventually([&] { return HelpersOf(data.path()) == 1 && HelperPid() != 0; }, 5s))
      << HelpersOf(data.path()) << " helpers";
}

// A helper started while another serves the folder (a late one beside the one its game started)
// ends at once instead of living on beside it while it waits for the lock.
TEST_F(DesktopReminders, ASecondHelperForAServedFolderEndsNamingTheOneServing) {
  ReminderBook book;
  book.app = "Pelluvia";
  book.pending.push_back({1, NowUnixMillis() + 604'800'000, "", "weekly", "weekly", 0});
  book.nextSeq = 2;
  ASSERT_TRUE(WriteReminderBook(ReminderBookPath(data.path()), book));
  const pid_t first = StartHelper();
  ASSERT_TRUE(Eventually([&] { return HelperPid() == first; }, 10s)) << testing::ReadFile(work / "helper.log");

  const pid_t second = StartHelper("second.log");
  int status = -1;
  ASSERT_EQ(::waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(testing::ReadFile(work / "second.log").find("helper " + std::to_string(first) + " already serves"),
            std::string::npos)
      << testing::ReadFile(work / "second.log");
  EXPECT_EQ(HelperPid(), first);
  EXPECT_EQ(HelpersOf(data.path()), 1);
}

// A game on this data folder that is not its reminder helper, or 0.
pid_t GameOn(const std::string& dataDir) {
  for (const auto& proc : std::filesystem::directory_iterator("/proc")) {
    std::string cmdline = CommandLineOf(proc.path());
    if (cmdline.find(std::string("\0--data\0", 8) + dataDir + '\0') != std::string::npos &&
        cmdline.find(std::string("--reminders\0", 12)) == std::string::npos)
      return static_cast<pid_t>(std::atoi(proc.path().filename().c_str()));
  }
  return 0;
}

TEST_F(DesktopReminders, ClickingAReminderOpensTheGameWhichTakesOver) {
  StartServer();
  auto run = Game(kScheduleSoon);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(server->WaitUntil([&] { return !Notified().empty(); }, 10s));
  const NotifyCall n = Notified()[0];
  ASSERT_GE(n.actions.size(), 2u);
  EXPECT_EQ(n.actions[0], "default") << "a click on the reminder itself";
  EXPECT_EQ(GameOn(data.path()), 0);

  server->Click(n.id);
  pid_t game = 0;
  ASSERT_TRUE(Eventually([&] { return (game = GameOn(data.path())) != 0; }, 10s));
  // The game's start clears every reminder: the helper has nothing left and ends.
  EXPECT_TRUE(Eventually([&] { return HelperPid() == 0 && HelpersOf(data.path()) == 0; }, 10s));
  EXPECT_TRUE(Book().pending.empty());
  ::kill(game, SIGKILL);
}

TEST_F(DesktopReminders, AfterTheMachineWasOffOnlyTheLatestOfEachKindThenTheRestOnTime) {
  const int64_t now = NowUnixMillis(), hour = 3600'000;
  ReminderBook book;
  book.app = "Pelluvia";
  book.channel = "channel_0";
  int64_t seq = 1;
  auto add = [&](int64_t at, const char* text, const char* kind) { book.pending.push_back({seq++, at, "", text, kind, 0}); };
  add(now - 3 * hour, "hunger 50", "hunger");
  add(now - 2 * hour, "hunger 25", "hunger");
  add(now - 1 * hour, "hunger 10", "hunger");
  add(now - 5 * hour, "water half", "water");
  add(now - 4 * hour, "water near death", "water");
  add(now - hour / 6, "anniversary", "anniversary");
  add(now + 1500, "hunger 5", "hunger");
  add(now + 168 * hour, "weekly", "weekly");
  book.nextSeq = seq;
  ASSERT_TRUE(WriteReminderBook(ReminderBookPath(data.path()), book));

  StartServer();
  StartHelper();
  ASSERT_TRUE(server->WaitUntil([&] { return Notified().size() >= 4; }, 10s)) << testing::ReadFile(work / "helper.log");
  ASSERT_TRUE(Eventually([&] { return Book().pending.size() == 1; }, 5s));
  std::vector<std::string> bodies;
  for (auto& n : Notified()) bodies.push_back(n.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{"water near death", "hunger 10", "anniversary", "hunger 5"}));
  EXPECT_EQ(Book().pending[0].text, "weekly");
  EXPECT_EQ(Book().shown.size(), 4u);
}

TEST_F(DesktopReminders, KeptWhileNoServerAnswersAndShownWhenOneDoes) {
  ReminderBook book;
  book.app = "Pelluvia";
  book.pending.push_back({1, NowUnixMillis() - 60'000, "", "hunger 50", "hunger", 0});
  book.pending.push_back({2, NowUnixMillis() + 604'800'000, "", "weekly", "weekly", 0});
  book.nextSeq = 3;
  ASSERT_TRUE(WriteReminderBook(ReminderBookPath(data.path()), book));

  StartHelper();
  ASSERT_TRUE(Eventually(
      [&] { return testing::ReadFile(work / "helper.log").find("no notification service answered") != std::string::npos; },
      10s));
  EXPECT_EQ(Book().pending.size(), 2u);

  StartServer();
  ::kill(HelperPid(), SIGHUP);  // as the game does when the schedule changes
  ASSERT_TRUE(server->WaitUntil([&] { return !Notified().empty(); }, 10s)) << testing::ReadFile(work / "helper.log");
  EXPECT_EQ(Notified()[0].body, "hunger 50");
  EXPECT_TRUE(Eventually([&] { return Book().pending.size() == 1; }, 5s));
}

}  // namespace
}  // namespace pelluvia
