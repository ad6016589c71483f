// The real `pelluvia --headless` binary: launches over one data folder, script errors named by
// line, usage on unknown flags, one game per data folder, and a bad store moved aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::ScratchDir;

// Runs the game to its end over `data` with the clock, zone and language pinned, so that results
// do not hang on the machine's own settings. The clock, 09:00 at +09:00, is midnight UTC on
// 2024-05-01. `extra` goes after these fixed flags.
ProgramResult Headless(const ScratchDir& data, const std::string& script, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {PELLUVIA_BINARY, "--headless", "--data", data.path(), "--clock",
                                   "2024-05-01T09:00:00+09:00", "--tz", "Asia/Tokyo", "--lang", "en"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunProgram(args, script);
}

// Gathers `key` from the events of one kind, in the order they were emitted, so comparing the
// whole list also catches an extra or misplaced event. No match gives an empty list. The events
// are const here, so each event of that kind must hold `key`, and as a string.
std::vector<std::string> Field(const std::vector<nlohmann::json>& events, const char* kind, const char* key) {
  std::vector<std::string> out;
  for (auto& e : events)
    if (e["event"] == kind) out.push_back(e[key]);
  return out;
}

// Two processes share one folder, so the second can only know it is not a first launch from what
// the first one stored there.
TEST(HeadlessBinary, FirstLaunchThenRelaunchOverOneDataFolder) {
  ScratchDir data;
  ProgramResult first = Headless(data, "frames 30\ndump\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  auto events = first.Events();
  // Field reads "event" from each entry without checking that it is there, so the common keys are
  // checked first.
  for (auto& e : events) {
    EXPECT_TRUE(e.contains("event") && e.contains("frame") && e.contains("time")) << e.dump();
  }
  EXPECT_EQ(Field(events, "scene", "name"), (std::vector<std::string>{"boot", "push", "default"}));
  EXPECT_EQ(Field(events, "page", "name"), std::vector<std::string>{"Init"});
  auto states = Field(events, "state", "state");
  // Counted rather than compared as a list, since other states may be emitted around the one that
  // matters.
  EXPECT_EQ(std::count(states.begin(), states.end(), "NEW"), 1);
  EXPECT_EQ(std::count(states.begin(), states.end(), "START"), 0);
  auto dump = std::find_if(events.begin(), events.end(), [](auto& e) { return e["event"] == "dump"; });
  // Stops here when no dump was printed, as the next line dereferences the iterator.
  ASSERT_NE(dump, events.end());
  EXPECT_EQ((*dump)["prefs"]["firstBootFlag"], 1);

  // A second process, and a relaunch inside it: both go straight to "default" and START.
  ProgramResult second = Headless(data, "frames 30\nrelaunch\nframes 30\ndump\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  events = second.Events();
  // One boot and default pair from the process starting and one from `relaunch`. The "push" scene
  // of the first launch must not come back.
  EXPECT_EQ(Field(events, "scene", "name"), (std::vector<std::string>{"boot", "default", "boot", "default"}));
  auto pages = Field(events, "page", "name");
  EXPECT_EQ(std::count(pages.begin(), pages.end(), "Init"), 0);
  states = Field(events, "state", "state");
  EXPECT_EQ(std::count(states.begin(), states.end(), "START"), 2);
  EXPECT_EQ(std::count(states.begin(), states.end(), "NEW"), 0);
}

TEST(HeadlessBinary, LogLinesBecomeEventsOnlyWhenVerbose) {
  // A folder each, so both runs are first launches and differ only by the flag.
  ScratchDir quiet, verbose;
  ProgramResult plain = Headless(quiet, "frames 30\n");
  ProgramResult told = Headless(verbose, "frames 30\n", {"--verbose"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ASSERT_EQ(told.exitCode, 0) << told.err;
  EXPECT_TRUE(Field(plain.Events(), "log", "text").empty());
  auto lines = Field(told.Events(), "log", "text");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "scene loaded: default"), lines.end());
}

TEST(HeadlessBinary, AScriptErrorNamesItsLineAndFails) {
  struct Case {
    const char* script;
    int line;
  };
  for (const Case& c : {Case{"fly away\n", 1}, Case{"frames 2\n# a comment\n\nfrobnicate 3\n", 4},
                        Case{"answer yes\n", 1}, Case{"panel ok\n", 1}, Case{"type hello\n", 1},
                        Case{"frames many\n", 1}, Case{"frames 1\nclock tomorrow\n", 2}, Case{"press nothing\n", 1},
                        Case{"frames 1\nanswer maybe\n", 2}, Case{"pref int firstBootFlag one\n", 1}}) {
    // A new folder for each case, so that nothing stored by one script reaches the next.
    ScratchDir data;
    ProgramResult r = Headless(data, c.script);
    EXPECT_NE(r.exitCode, 0) << c.script;
    EXPECT_NE(r.err.find("line " + std::to_string(c.line)), std::string::npos) << c.script << "\n" << r.err;
  }
}

// Each script ends with its bad line, and the error must give both that line's number and the
// words the command uses for its refusal.
TEST(HeadlessBinary, NumbersOutOfRangeAreRefusedWithTheLinesError) {
  struct Case {
    const char* script;
    const char* says;
  };
  // Relative clock cases start from the 2024 date Headless sets: +9000y would land in 11024, and
  // +3000000d, over 8200 years, also passes 9999. The `pref int` value is 2^32, one more than 32
  // bits can hold.
  for (const Case& c : {
           Case{"clock +1e300d\n", "clock wants"},
           Case{"clock -1e300d\n", "clock wants"},
           Case{"clock +9000y\n", "clock wants"},
           Case{"clock +3000000d\n", "clock wants"},  // past 9999-12-30
           Case{"clock 0000-06-01T00:00:00Z\n", "clock wants"},
           Case{"clock 9999-12-31T12:00:00Z\n", "clock wants"},
           Case{"clock +nand\n", "clock wants"},
           Case{"run 1e17\n", "run wants"},
           Case{"run 604801\n", "run wants"},
           Case{"run inf\n", "run wants"},
           Case{"frames 99999999999999999999\n", "frames wants"},
           Case{"frames 36288001\n", "frames wants"},
           Case{"clock 9999-12-30T23:59:00Z\nrun 120\n", "run would move"},
           Case{"pref int poolLv 4294967296\n", "pref int wants"},
           Case{"tap 1e300 0\n", "tap wants"},
       }) {
    ScratchDir data;
    ProgramResult r = Headless(data, c.script);
    EXPECT_EQ(r.exitCode, 1) << c.script;
    const int lines = static_cast<int>(std::count(c.script, c.script + std::strlen(c.script), '\n'));
    EXPECT_NE(r.err.find("script line " + std::to_string(lines) + ": " + c.says), std::string::npos)
        << c.script << r.err;
  }
}

// The accepted side of the clock's limits: the first script stays within 30 December 9999 after
// its +23h, and the second jumps almost 8000 years from year 1.
TEST(HeadlessBinary, TheClocksFarEndsStillPlay) {
  for (const char* script : {"clock 9999-12-30T00:00:00Z\nframes 60\nclock +23h\nrun 1\ndump\n",
                             "clock 0001-01-01T00:00:00Z\nframes 60\nclock +2900000d\nrun 1\ndump\n"}) {
    ScratchDir data;
    ProgramResult r = Headless(data, script);
    EXPECT_EQ(r.exitCode, 0) << script << r.err;
    // The list must be exactly one "default": the script got as far as its dump, and the game was
    // in its normal scene by then.
    EXPECT_EQ(Field(r.Events(), "dump", "scene"), std::vector<std::string>{"default"}) << script;
  }
}

TEST(HeadlessBinary, UnknownOrBadFlagsPrintTheUsageAndExitTwo) {
  ScratchDir data;
  struct Case {
    std::vector<std::string> flags;
    // Whether the usage text must be printed as well. The malformed or out of range clock values
    // exit with 2 but are not required to show it.
    bool usage;
  };
  // Taken by value because the program's path is put in front of each case's flags below.
  for (Case c : {Case{{"--headless", "--bogus"}, true}, Case{{"--frobnicate"}, true},
                 Case{{"--headless", "--data", data.path(), "--lang", "fr"}, true},
                 Case{{"--headless", "--data", data.path(), "--seed", "many"}, true},
                 Case{{"--headless", "--data", data.path(), "--clock", "yesterday"}, false},
                 Case{{"--headless", "--data", data.path(), "--clock", "0000-01-01T00:00:00Z"}, false}}) {
    // The program comes first in the argument list, so from here on flags[1] is the case's first
    // flag.
    c.flags.insert(c.flags.begin(), PELLUVIA_BINARY);
    ProgramResult r = RunProgram(c.flags, "");
    EXPECT_EQ(r.exitCode, 2) << c.flags[1] << " " << c.flags.back();
    if (c.usage) {
      EXPECT_NE(r.err.find("Usage:"), std::string::npos) << "the usage:\n" << r.err;
    }
    EXPECT_TRUE(r.out.empty()) << "no game ran: " << r.out;
  }
}

// A headless game that waits on its script from a pipe, holding its data folder.
struct RunningGame {
  pid_t pid = -1;
  int input = -1;
  // Returns only once the child has written its first byte, so a test can start a rival game
  // straight away without racing this one for the folder.
  explicit RunningGame(const ScratchDir& data) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    pid = ::fork();
    // The child puts the pipe ends on its standard input and output before it becomes the game.
    // Should execl fail, _exit ends it at once, so the forked copy never goes on running the
    // tests.
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execl(PELLUVIA_BINARY, PELLUVIA_BINARY, "--headless", "--data", data.path().c_str(), nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // Kept open so that the game sees no end of its script and goes on waiting. The parent has
    // closed its copy of the output's write end, so a child that dies early makes the read below
    // return 0 and fail, not hang.
    input = in[1];
    char c;  // the first event line means the game holds the folder and runs
    EXPECT_EQ(::read(out[0], &c, 1), 1);
    ::close(out[0]);
  }
  // Waits for the process to be gone before returning, so the folder can be tried again right
  // after. Call it once: it reaps the child and closes the pipe. The result is the raw wait
  // status, to be read with the W macros.
  int Kill() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(input);
    return status;
  }
};

TEST(HeadlessBinary, ASecondGameOnTheSameDataFolderIsRefusedUntilTheFirstDies) {
  ScratchDir data;
  RunningGame first(data);
  ProgramResult second = RunProgram({PELLUVIA_BINARY, "--headless", "--data", data.path()}, "frames 1\n");
  EXPECT_NE(second.exitCode, 0);
  EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find(data.path()), std::string::npos) << "it names the folder: " << second.err;
  EXPECT_TRUE(second.out.empty()) << "it did not start: " << second.out;

  int status = first.Kill();  // a crash: no clean exit releases anything
  // Shows that the first game was still running when it was killed. Had it ended by itself, the
  // status would report an exit instead.
  EXPECT_TRUE(WIFSIGNALED(status));
  ProgramResult third = RunProgram({PELLUVIA_BINARY, "--headless", "--data", data.path()}, "frames 1\n");
  EXPECT_EQ(third.exitCode, 0) << third.err;
}

TEST(HeadlessBinary, TheAudioTakesItsClipsFromTheAssetsFolderGiven) {
  ScratchDir data, withTide, empty;
  // This folder holds the one clip and nothing else, at the same relative path as in the source
  // tree.
  std::filesystem::create_directories(withTide / "Audio/BGM");
  std::filesystem::copy_file(std::filesystem::path(PELLUVIA_TEST_DIR) / "../assets/Audio/BGM/bgm_tide.ogg",
                             withTide / "Audio/BGM/bgm_tide.ogg");
  // Looks for an error log event that names the clip. Log lines become events only with --verbose,
  // so both runs below pass it.
  auto missing = [](const ProgramResult& r) {
    for (auto& e : r.Events())
      if (e["event"] == "log" && e["level"] == "error" && e["text"].get<std::string>().find("bgm_tide") != std::string::npos)
        return true;
    return false;
  };
  ProgramResult found = Headless(data, "frames 12\n", {"--verbose", "--assets", withTide.path()});
  ASSERT_EQ(found.exitCode, 0) << found.err;
  EXPECT_EQ(Field(found.Events(), "bgm", "name"), std::vector<std::string>{"bgm_tide"});
  EXPECT_FALSE(missing(found));
  ProgramResult none = Headless(data, "frames 12\n", {"--verbose", "--assets", empty.path()});
  // A missing clip is logged but does not stop the game, so the exit code is still 0.
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_TRUE(missing(none)) << "the music is looked for in the folder given, not in the source tree";
}

TEST(HeadlessBinary, AnUnreadableStoreIsMovedAsideAndTheGameStartsFresh) {
  ScratchDir data;
  // Text where a database is expected, written before the launch so that the game meets it on
  // opening its store.
  testing::WriteFile(data / "prefs.sqlite", "this is not a preference store\n");
  ProgramResult r = Headless(data, "frames 30\nanswer yes\nframes 30\n");  // the player is told first
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("moved"), std::string::npos) << "the log says so:\n" << r.err;
  int aside = 0;
  // The end of the new name is left open and only its prefix is matched. The contents must be
  // unchanged, so what was in the bad store is kept.
  for (auto& e : std::filesystem::directory_iterator(data.path()))
    if (e.path().filename().string().starts_with("prefs.sqlite.broken-")) {
      ++aside;
      EXPECT_EQ(testing::ReadFile(e.path().string()), "this is not a preference store\n");
    }
  // Exactly one: zero would mean the file was overwritten or deleted, and two that it was moved
  // more than once.
  EXPECT_EQ(aside, 1);
  EXPECT_EQ(Field(r.Events(), "page", "name"), std::vector<std::string>{"Init"}) << "a fresh first launch";
}

}  // namespace
}  // namespace pelluvia
