// The game on a store it cannot fully use: launched on a full disk or a read-only folder it keeps
// the creature and says it cannot save; with no store and no room for one, or a newer game's
// store, it does not start; a damaged store is moved aside and the player told where it went; a
// save that fails while playing is told once, and the next save after the disk is back writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/SqlitePreferences.h"
#include "scene/game_fixture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "support/SmallDisk.h"

namespace pelluvia::test {
namespace {

using testing::ProgramResult;
using testing::ReadFile;
using testing::SmallDisk;
using testing::WithSmallDisk;

// 2 << 20 is 2,097,152 bytes: quick to fill, yet with room for a store and the 512 KiB note of the
// last test.
constexpr size_t kDisk = 2 << 20;

// One whole run of the game as a process of its own. What passes from one run to the next is the
// data folder alone, and the fixed clock and time zone keep the runs alike.
ProgramResult Headless(const std::string& dataDir, const std::string& script, const char* lang = "en") {
  return testing::RunProgram({PELLUVIA_BINARY, "--headless", "--data", dataDir, "--clock", "2024-05-01T09:00:00Z",
                              "--tz", "UTC", "--lang", lang},
                             script);
}

// The events keep the order they were reported in, so index 0 is the first of its kind.
std::vector<nlohmann::json> Of(const ProgramResult& r, const std::string& kind) {
  std::vector<nlohmann::json> out;
  for (auto& e : r.Events())
    if (e["event"] == kind) out.push_back(e);
  return out;
}

// Each comparison adds 0 or 1. Only the folder itself is searched, not what lies below it, and the
// folder has to exist.
int FilesNamed(const std::string& dir, const std::string& part) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string().find(part) != std::string::npos;
  return n;
}

// The name is the mark by which later runs tell this creature from a new one.
const char* kNewCreature = "frames 30\nanswer yes\nanswer yes\nframes 30\npref string playerName Kurage\n";

// One way for the disk to fail: spoil brings it about, mend undoes it, and reason is a piece of
// the text the player must be given.
struct Trouble {
  const char* name;
  std::function<void(SmallDisk&)> spoil, mend;
  const char* reason;
};

// ASSERT macros return without a value, so they need functions returning void, as these lambdas
// are; a failed one leaves the lambda, not the test around it.
const Trouble kTroubles[] = {
    {"full disk", [](SmallDisk& d) { d.Fill(); }, [](SmallDisk& d) { d.Free(); }, "The disk is full."},
    {"read-only folder", [](SmallDisk& d) { ASSERT_TRUE(d.ReadOnly(true)); },
     [](SmallDisk& d) { ASSERT_TRUE(d.ReadOnly(false)); }, "cannot be written to"},
};

TEST(StoreTroubleScene, LaunchedOnAFullDiskOrAReadOnlyFolderTheGameKeepsTheCreatureAndSaysItCannotSave) {
  for (const Trouble& t : kTroubles) {
    SCOPED_TRACE(t.name);
    // WithSmallDisk gives false where such a disk cannot be mounted, and the test is then skipped
    // instead of failed.
    if (!WithSmallDisk(kDisk, [&](SmallDisk& disk) {
          const std::string data = disk / "data";
          ASSERT_EQ(Headless(data, kNewCreature).exitCode, 0);
          // Read while the disk still works, as the measure for the comparison after the troubled
          // run.
          const std::string store = ReadFile(data + "/prefs.sqlite");
          t.spoil(disk);

          // The first dump comes before the answer, to catch the game waiting behind the dialog.
          // The pause comes last, so the checks on toasts and on the untouched store cover it as
          // well.
          ProgramResult r = Headless(data, "frames 5\ndump\nanswer yes\nframes 60\ndump\npause\n");
          ASSERT_EQ(r.exitCode, 0) << r.err;
          auto dialogs = Of(r, "dialog"), dumps = Of(r, "dump");
          ASSERT_FALSE(dialogs.empty());
          EXPECT_EQ(dialogs[0]["title"], "The game cannot save now");
          EXPECT_NE(dialogs[0]["text"].get<std::string>().find(t.reason), std::string::npos) << dialogs[0]["text"];
          EXPECT_NE(dialogs[0]["text"].get<std::string>().find(data), std::string::npos) << "names the folder";
          ASSERT_EQ(dumps.size(), 2u);
          EXPECT_EQ(dumps[0]["scene"], "") << "the game begins once the player has read it";
          EXPECT_EQ(dumps[1]["scene"], "default");
          EXPECT_EQ(dumps[1]["prefs"]["playerName"], "Kurage") << "the creature, not a new one";
          for (auto& s : Of(r, "state")) EXPECT_NE(s["state"], "NEW");
          EXPECT_TRUE(Of(r, "toast").empty()) << "told once, by the dialog";
          // Compared inside EXPECT_TRUE, so a failure does not print two binary stores.
          EXPECT_TRUE(ReadFile(data + "/prefs.sqlite") == store) << "the store is as it was";
          // Moving a store aside is for damaged ones; one that merely cannot be written must stay
          // where it is.
          EXPECT_EQ(FilesNamed(data, "broken"), 0);

          t.mend(disk);
          // This script answers nothing, so a dialog about the store would leave the scene empty
          // in the dump.
          r = Headless(data, "frames 30\ndump\n");
          ASSERT_EQ(r.exitCode, 0) << r.err;
          ASSERT_EQ(Of(r, "dump").size(), 1u);
          EXPECT_EQ(Of(r, "dump")[0]["prefs"]["playerName"], "Kurage");
          EXPECT_EQ(Of(r, "dump")[0]["scene"], "default") << "no dialog of the store's holds it up";
        }))
      GTEST_SKIP() << "no mount namespace here";
  }
}

TEST(StoreTroubleScene, WithNoStoreAndNoRoomForOneTheGameDoesNotStart) {
  for (const Trouble& t : kTroubles) {
    SCOPED_TRACE(t.name);
    if (!WithSmallDisk(kDisk, [&](SmallDisk& disk) {
          const std::string data = disk / "data";
          // The folder is made before the trouble begins, so that what fails is the store and not
          // the folder around it.
          std::filesystem::create_directories(data);
          t.spoil(disk);
          ProgramResult r = Headless(data, "frames 30\n");
          EXPECT_EQ(r.exitCode, 4);
          EXPECT_NE(r.err.find("The save cannot be opened"), std::string::npos) << r.err;
          EXPECT_NE(r.err.find(t.reason), std::string::npos) << r.err;
          EXPECT_TRUE(r.out.empty()) << "no game ran";
          EXPECT_FALSE(std::filesystem::exists(data + "/prefs.sqlite"));
        }))
      GTEST_SKIP() << "no mount namespace here";
  }
}

TEST(StoreTroubleScene, ANewerGamesStoreStopsTheStartAndIsLeftAsItIs) {
  for (const char* lang : {"en", "ja"}) {
    testing::ScratchDir data;
    ASSERT_EQ(Headless(data.path(), kNewCreature).exitCode, 0);
    {
      // As a later game would mark it.
      SqlitePreferences store(data / "prefs.sqlite");
      // Opening it checks that the first run left a readable store, and the block closes it again
      // before the sqlite3 tool writes to the same file.
      ASSERT_TRUE(store.loaded());
    }
    // user_version is a number SQLite keeps in the file for the application's own use. The command
    // gives 0 only if the tool ran and succeeded, so a machine without sqlite3 stops here.
    ASSERT_EQ(std::system(("sqlite3 '" + data / "prefs.sqlite" + "' 'PRAGMA user_version=2'").c_str()), 0);
    // Read after the mark is set, so the comparison below covers only what the game does.
    const std::string before = ReadFile(data / "prefs.sqlite");
    ProgramResult r = Headless(data.path(), "frames 30\n", lang);
    EXPECT_EQ(r.exitCode, 4);
    // Turning one side into a std::string makes this compare the text; two plain char pointers
    // would compare addresses.
    EXPECT_NE(r.err.find(lang == std::string("en") ? "newer version of Pelluvia" : "新しいバージョン"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(data / "prefs.sqlite"), std::string::npos) << "names the file";
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(ReadFile(data / "prefs.sqlite") == before);
    EXPECT_EQ(FilesNamed(data.path(), "broken"), 0);
  }
  // The window stops the same way, before opening (its box cannot show with the dummy driver).
  testing::ScratchDir data;
  ASSERT_EQ(Headless(data.path(), kNewCreature).exitCode, 0);
  ASSERT_EQ(std::system(("sqlite3 '" + data / "prefs.sqlite" + "' 'PRAGMA user_version=2'").c_str()), 0);
  ::unsetenv("DISPLAY");  // no box to wait on
  ::unsetenv("WAYLAND_DISPLAY");
  // Without --headless this takes the way a player's launch does. The two variables stay unset for
  // the rest of the test process, and the child inherits that.
  ProgramResult window = testing::RunProgram({PELLUVIA_BINARY, "--data", data.path(), "--lang", "en"});
  EXPECT_EQ(window.exitCode, 4);
  EXPECT_NE(window.err.find("newer version of Pelluvia"), std::string::npos) << window.err;
}

TEST(StoreTroubleScene, ADamagedStoreIsMovedAsideAndThePlayerToldWhereBeforeTheNewGameBegins) {
  struct Case {
    const char* lang;
    const char* title;
  };
  for (const Case& c : {Case{"en", "The save could not be read"}, Case{"ja", "セーブデータを読み込めませんでした"}}) {
    testing::ScratchDir data;
    // Two 4 KiB blocks of one repeated byte lack the header every SQLite file begins with, so this
    // cannot open as a store.
    testing::WriteFile(data / "prefs.sqlite", std::string(8192, '\x5a'));
    ProgramResult r = Headless(data.path(), "frames 30\ndump\nanswer yes\nframes 30\n", c.lang);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto dialogs = Of(r, "dialog");
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs[0]["title"], c.title);
    // Stays empty if no file was moved aside, and the check after the loop then stops the test
    // before it reads from an empty path.
    std::string kept;
    for (auto& e : std::filesystem::directory_iterator(data.path()))
      if (e.path().filename().string().starts_with("prefs.sqlite.broken-")) kept = e.path().string();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(ReadFile(kept), std::string(8192, '\x5a'));
    EXPECT_NE(dialogs[0]["text"].get<std::string>().find(kept), std::string::npos) << "says where it was kept";
    EXPECT_EQ(Of(r, "dump")[0]["scene"], "");
    ASSERT_GE(dialogs.size(), 2u) << "then the new game's welcome";
    EXPECT_EQ(Of(r, "page").at(0)["name"], "Init");
  }
}

// Here the game runs inside the test process, because the disk has to fill up and recover while it
// is being played.
class StoreTroublePlay : public GameFixture {};

TEST_F(StoreTroublePlay, ASaveThatFailsWhilePlayingIsToldOnceAndTheFirstSaveAfterTheDiskIsBackWritesIt) {
  if (!WithSmallDisk(kDisk, [&](SmallDisk& disk) {
        // The fixture's folder is moved onto the small disk before Start, so the game opens its
        // store there.
        dir_ = disk / "data";
        std::filesystem::create_directories(dir_);
        Start();
        Run(std::string(kNewCreature) + "frames 30");
        disk.Fill();
        const std::string note(512 * 1024, 'n');  // more pages than the full disk has
        // Both values change in memory while the disk is full; the name is small, but it has to
        // wait for a save that succeeds just as the note does.
        Run("pref string note " + note + "\npref string playerName Medusa\nframes 30");
        auto toasts = EventsOf("toast");
        ASSERT_EQ(toasts.size(), 1u) << "once, however many saves fail";
        EXPECT_EQ(toasts[0]["text"], "The game could not save. The disk is full. It tries again at the next save.");
        EXPECT_EQ(Dump()["prefs"]["playerName"], "Medusa") << "the game goes on with what it has";
        {
          // A second connection sees what was committed, not what the game holds in memory. The
          // block closes it before the disk is freed and the next save runs.
          SqlitePreferences reader(dir_.string() + "/prefs.sqlite");
          EXPECT_EQ(reader.GetString("playerName"), "Kurage") << "the last good save";
        }

        disk.Free();
        Run("pause\nresume\nframes 10");
        ASSERT_EQ(EventsOf("toast").size(), 2u);
        EXPECT_EQ(EventsOf("toast")[1]["text"], "Saving works again.");
        // The game is destroyed first, so what is read next comes from the disk alone.
        game.reset();
        SqlitePreferences reader(dir_.string() + "/prefs.sqlite");
        EXPECT_EQ(reader.GetString("playerName"), "Medusa");
        // The whole note must have arrived, not only the short name, so nothing of the failed
        // saves was dropped.
        EXPECT_EQ(reader.GetString("note"), note);
      }))
    GTEST_SKIP() << "no mount namespace here";
}

}  // namespace
}  // namespace pelluvia::test
