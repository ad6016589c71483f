// The window as a desktop citizen, on an Xvfb display of the test's own with no window manager: a
// second launch on the same data folder brings the running window forward and exits 0, a launch
// that cannot do so says why in a message box, and the window comes back where it was left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Status, Bool) would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A display of our own, so that two games and the test see the same screen.
class OwnDisplay {
 public:
  OwnDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execl(PELLUVIA_XVFB, PELLUVIA_XVFB, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    x_ = XOpenDisplay(name_.c_str());
  }
  ~OwnDisplay() {
    if (x_) XCloseDisplay(x_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Display* x() const { return x_; }
  const std::string& name() const { return name_; }
  // The display server goes away, as at the end of a desktop session.
  void Lose() {
    if (x_) XCloseDisplay(x_);
    x_ = nullptr;
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
  }

  // The top-level window whose class is `cls` (or, for an empty class, whose name is `title`).
  Window Find(const std::string& cls, const std::string& title = "") const {
    Window root = DefaultRootWindow(x_), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(x_, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XClassHint hint{};
      if (!cls.empty() && XGetClassHint(x_, children[i], &hint)) {
        if (hint.res_class && cls == hint.res_class) found = children[i];
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
      XTextProperty name{};
      if (cls.empty() && XGetWMName(x_, children[i], &name) && name.value) {
        if (title == reinterpret_cast<const char*>(name.value) && Viewable(children[i])) found = children[i];
        XFree(name.value);
      }
    }
    if (children) XFree(children);
    return found;
  }
  bool Viewable(Window w) const {
    XWindowAttributes a;
    return w && XGetWindowAttributes(x_, w, &a) && a.map_state == IsViewable;
  }
  struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
  };
  Rect Geometry(Window w) const {
    XWindowAttributes a{};
    XGetWindowAttributes(x_, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }
  // What a window manager sends when the player closes a window.
  void Close(Window w) const {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &e);
    XSync(x_, False);
  }

 private:
  pid_t pid_ = 0;
  std::string name_;
  Display* x_ = nullptr;
};

struct Process {
  pid_t pid = -1;
  fs::path out, err;
  // The exit status within `limit`, else nullopt (and the process is left running).
  std::optional<int> Wait(std::chrono::milliseconds limit = 20s) {
    std::optional<int> code;
    Eventually([&] {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) != pid) return false;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }, limit);
    if (code) pid = -1;
    return code;
  }
  ~Process() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

class DesktopCitizen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(PELLUVIA_XVFB)) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    ASSERT_TRUE(display.x()) << "Xvfb did not start";
    char pattern[] = "/tmp/pelluvia-citizen-XXXXXX";
    ASSERT_TRUE(::mkdtemp(pattern));
    dir = pattern;
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "config");
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

  // The game in a window on our display (`script` empty: as a player starts it), or headless.
  std::unique_ptr<Process> Start(const std::string& name, const std::string& script, bool headless = false,
                                 const std::vector<std::string>& flags = {}) {
    auto p = std::make_unique<Process>();
    p->out = dir / (name + ".out");
    p->err = dir / (name + ".err");
    std::vector<std::string> args = {PELLUVIA_BINARY, "--lang", "en", "--data", (dir / "data").string(),
                                     "--notifications", "recorder"};
    args.insert(args.end(), flags.begin(), flags.end());
    if (headless) args.push_back("--headless");
    if (!script.empty()) {
      std::ofstream(dir / (name + ".txt")) << script;
      args.push_back(headless ? (dir / (name + ".txt")).string() : "--script");
      if (!headless) args.push_back((dir / (name + ".txt")).string());
    }
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 &&
          std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
        env.push_back(*e);
    env.push_back("DISPLAY=" + display.name());
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, p->out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, p->err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&p->pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) p->pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return p;
  }
  // The game's window once the game has begun its frames: until then it is still setting the
  // window up (its minimum size comes with a resize to its own size), undoing a move made earlier.
  Window GameWindow(const Process& game) {
    Window w = 0;
    Eventually([&] {
      return display.Viewable(w = display.Find("pelluvia")) && ReadAll(game.out).find("\"event\"") != std::string::npos;
    });
    return w;
  }

  OwnDisplay display;
  fs::path dir;
};

TEST_F(DesktopCitizen, ASecondLaunchBringsTheRunningWindowForwardAndExitsZero) {
  auto first = Start("first", "run 600\n");
  Window w = GameWindow(*first);
  ASSERT_TRUE(display.Viewable(w)) << ReadAll(first->err);
  XUnmapWindow(display.x(), w);  // as a window manager minimises it
  XSync(display.x(), False);
  ASSERT_FALSE(display.Viewable(w));

  auto second = Start("second", "");
  EXPECT_EQ(second->Wait(), std::optional<int>(0)) << ReadAll(second->err);
  EXPECT_TRUE(Eventually([&] { return display.Viewable(w); })) << "the first window is shown again";
  EXPECT_TRUE(Eventually([&] { return ReadAll(first->out).find("\"come_forward\"") != std::string::npos; }));
  EXPECT_EQ(display.Find("pelluvia"), w) << "one window: the second launch opened none";

  display.Close(w);
  EXPECT_EQ(first->Wait(), std::optional<int>(0)) << ReadAll(first->err);
}

TEST_F(DesktopCitizen, ALaunchThatCannotBringTheRunningGameForwardSaysSoInABox) {
  // A headless game holds the folder: it has no window to bring forward.
  auto holder = Start("holder", "run 600\n", true);
  ASSERT_TRUE(Eventually([&] { return !ReadAll(holder->out).empty(); })) << ReadAll(holder->err);
  auto second = Start("second", "");
  Window box = 0;
  ASSERT_TRUE(Eventually([&] { return (box = display.Find("", "Pelluvia")) != 0; })) << ReadAll(second->err);
  EXPECT_FALSE(second->Wait(200ms)) << "the box waits for the player";
  display.Close(box);
  EXPECT_EQ(second->Wait(), std::optional<int>(3));
  EXPECT_NE(ReadAll(second->err).find("already running"), std::string::npos);
}

TEST_F(DesktopCitizen, TheWindowComesBackWhereItWasLeftAndAsBigUnlessASizeIsAsked) {
  auto first = Start("first", "run 600\n");
  Window w = GameWindow(*first);
  ASSERT_TRUE(display.Viewable(w)) << ReadAll(first->err);
  const OwnDisplay::Rect moved{140, 60, 330, 590};
  ASSERT_NE(display.Geometry(w), moved);
  XMoveResizeWindow(display.x(), w, moved.x, moved.y, static_cast<unsigned>(moved.w), static_cast<unsigned>(moved.h));
  XSync(display.x(), False);
  ASSERT_EQ(display.Geometry(w), moved);
  display.Close(w);
  ASSERT_EQ(first->Wait(), std::optional<int>(0)) << ReadAll(first->err);

  auto again = Start("again", "run 600\n");
  Window w2 = GameWindow(*again);
  ASSERT_TRUE(display.Viewable(w2)) << ReadAll(again->err);
  EXPECT_EQ(display.Geometry(w2), moved);
  display.Close(w2);
  EXPECT_EQ(again->Wait(), std::optional<int>(0));

  // A size asked for at launch is the size it opens at, where it was left.
  auto sized = Start("sized", "run 600\n", false, {"--size", "360x640"});
  Window w3 = GameWindow(*sized);
  ASSERT_TRUE(display.Viewable(w3)) << ReadAll(sized->err);
  EXPECT_EQ(display.Geometry(w3), (OwnDisplay::Rect{moved.x, moved.y, 360, 640}));
  display.Close(w3);
  EXPECT_EQ(sized->Wait(), std::optional<int>(0));
}

// A window told to stop by a signal leaves as the menu's quit does, with the reminders scheduled:
// SIGTERM (a shutdown, `kill`) and SIGHUP (the terminal it was started from was closed).
TEST_F(DesktopCitizen, ASignalToStopLeavesAsTheMenusQuitWithTheRemindersScheduled) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    auto game = Start("signalled", "frames 40\nanswer yes\nanswer yes\nrun 600\n");
    ASSERT_TRUE(display.Viewable(GameWindow(*game))) << ReadAll(game->err);
    ASSERT_TRUE(Eventually([&] { return ReadAll(game->out).find("\"NORMAL\"") != std::string::npos; }));
    ::kill(game->pid, sig);
    EXPECT_EQ(game->Wait(), std::optional<int>(0)) << ReadAll(game->err);
    EXPECT_NE(ReadAll(game->out).find("\"event\":\"notify\""), std::string::npos) << "no reminder was scheduled";
  }
}

// The desktop session ends under the window (its display server is gone): the game still leaves
// as the menu's quit does, not on the spot.
TEST_F(DesktopCitizen, AWindowWhoseDisplayGoesAwayLeavesWithTheRemindersScheduled) {
  auto game = Start("lost", "frames 40\nanswer yes\nanswer yes\nrun 600\n");
  ASSERT_TRUE(display.Viewable(GameWindow(*game))) << ReadAll(game->err);
  ASSERT_TRUE(Eventually([&] { return ReadAll(game->out).find("\"NORMAL\"") != std::string::npos; }));
  display.Lose();
  EXPECT_TRUE(game->Wait().has_value()) << "the game outlived its display";
  EXPECT_NE(ReadAll(game->out).find("\"event\":\"notify\""), std::string::npos) << "no reminder was scheduled";
}

}  // namespace
