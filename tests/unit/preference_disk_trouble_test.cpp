// A store on a disk that is full or read-only is never moved aside or replaced: what can be read
// is read, saves fail without touching the last good one, and the next save after the disk is
// usable again writes everything. Real small disks (see SmallDisk.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/SqlitePreferences.h"
#include "support/ScratchDir.h"
#include "support/SmallDisk.h"

namespace pelluvia {
namespace {

using testing::ReadFile;
using testing::SmallDisk;
using testing::WithSmallDisk;

// 1 << 20 is 1,048,576 bytes, which must hold a store and, once the filler is freed, the 256 KiB
// blob of the mid-session test as well.
constexpr size_t kDisk = 1 << 20;

// The store is a local, so it is destroyed on return and a caller can take the file's bytes
// straight afterwards. A failed ASSERT here leaves only this helper; the calling test marks the
// failure and runs on.
void MakeStore(const std::string& path) {
  SqlitePreferences store(path);
  store.SetString("playerName", "Kurage");
  store.SetInt("poolLv", 2);
  ASSERT_TRUE(store.Save());
}

// Looks at the folder's direct entries only and matches any part of the name, so a moved-aside
// "prefs.sqlite.broken-..." counts for "broken".
int FilesNamed(const std::string& dir, const std::string& part) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.path().filename().string().find(part) != std::string::npos;
  return n;
}

// How each disk is spoilt and mended, and what the store must say meanwhile.
struct Trouble {
  const char* name;
  // A pair run on the same disk: mend has to undo exactly what spoil did, since the tests expect
  // saving to work again, or still to fail, after it.
  std::function<void(SmallDisk&)> spoil, mend;
  // What trouble() must answer both right after opening on the spoilt disk and after a failed
  // save.
  StoreTrouble why;
};

const Trouble kTroubles[] = {
    {"full disk", [](SmallDisk& d) { d.Fill(); }, [](SmallDisk& d) { d.Free(); }, StoreTrouble::DiskFull},
    {"read-only folder", [](SmallDisk& d) { ASSERT_TRUE(d.ReadOnly(true)); },
     [](SmallDisk& d) { ASSERT_TRUE(d.ReadOnly(false)); }, StoreTrouble::NotWritable},
};

TEST(PreferenceDiskTrouble, AStoreOpenedOnABadDiskIsReadKeptAndSavedOnceTheDiskIsBack) {
  for (const Trouble& t : kTroubles) {
    SCOPED_TRACE(t.name);
    // A false return means no small disk could be set up, and the test is skipped at the first
    // such case. An ASSERT that fails inside the lambda only leaves the lambda.
    if (!WithSmallDisk(kDisk, [&](SmallDisk& disk) {
          const std::string path = disk / "prefs.sqlite";
          MakeStore(path);
          // Taken while the disk is still good; the comparison after two failed saves is byte for
          // byte, so even a harmless rewrite of the file would fail it.
          const std::string before = ReadFile(path);
          t.spoil(disk);

          // Held by pointer so that reset() can close this store before the file is opened again
          // to see what really reached it.
          auto store = std::make_unique<SqlitePreferences>(path);
          EXPECT_TRUE(store->loaded());
          EXPECT_FALSE(store->writable());
          EXPECT_EQ(store->trouble(), t.why);
          EXPECT_TRUE(store->movedAside().empty());
          EXPECT_EQ(store->GetString("playerName"), "Kurage") << "the creature is read";
          // Set once only: the pending value has to survive both failed saves, because the save
          // after mending is expected to write "Renamed" without another SetString.
          store->SetString("playerName", "Renamed");
          EXPECT_FALSE(store->Save());
          EXPECT_EQ(store->trouble(), t.why);
          EXPECT_FALSE(store->Save()) << "tried again, still failing";
          EXPECT_TRUE(ReadFile(path) == before) << "the file is as it was";
          EXPECT_EQ(FilesNamed(disk.path(), "broken"), 0);

          t.mend(disk);
          EXPECT_TRUE(store->Save()) << "the next save after the disk is back writes";
          EXPECT_TRUE(store->writable());
          EXPECT_EQ(store->trouble(), StoreTrouble::None);
          store.reset();
          SqlitePreferences again(path);
          EXPECT_EQ(again.GetString("playerName"), "Renamed");
          EXPECT_EQ(again.GetInt("poolLv"), 2) << "keys the failed saves did not touch are kept";
        }))
      GTEST_SKIP() << "no mount namespace here";
  }
}

TEST(PreferenceDiskTrouble, ASaveThatFailsMidSessionLeavesTheLastGoodSave) {
  if (!WithSmallDisk(kDisk, [&](SmallDisk& disk) {
        const std::string path = disk / "prefs.sqlite";
        // Opened while the disk is still good, unlike in the test above, so the trouble first
        // shows in Save and not on opening.
        SqlitePreferences store(path);
        store.SetString("playerName", "Kurage");
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.writable());

        disk.Fill();
        store.SetString("playerName", "Lost for now");
        store.SetString("blob", std::string(256 * 1024, 'x'));  // needs pages the disk has not got
        EXPECT_FALSE(store.Save());
        EXPECT_EQ(store.trouble(), StoreTrouble::DiskFull);
        {
          // A second store on the same path while the first is still open with its failed writes
          // pending: it sees what is on disk, not what the first holds in memory. The block closes
          // it before the disk is freed.
          SqlitePreferences reader(path);
          EXPECT_TRUE(reader.loaded());
          EXPECT_EQ(reader.GetString("playerName"), "Kurage") << "the last good save";
          EXPECT_FALSE(reader.HasKey("blob"));
        }
        disk.Free();
        // Both pending keys go out together, the new name and the blob, though neither is set
        // again after the failure.
        EXPECT_TRUE(store.Save());
        SqlitePreferences reader(path);
        EXPECT_EQ(reader.GetString("playerName"), "Lost for now");
        EXPECT_EQ(reader.GetString("blob").size(), 256u * 1024);
      }))
    GTEST_SKIP() << "no mount namespace here";
}

TEST(PreferenceDiskTrouble, NoStoreAndNoRoomForOneIsNotLoadedAndLeavesNothing) {
  for (const Trouble& t : kTroubles) {
    SCOPED_TRACE(t.name);
    if (!WithSmallDisk(kDisk, [&](SmallDisk& disk) {
          t.spoil(disk);
          // The disk is spoilt before any store exists, so there is nothing to read and loaded()
          // stays false. Mending the disk does not change that for this object, hence the second
          // failing save.
          SqlitePreferences store(disk / "prefs.sqlite");
          EXPECT_FALSE(store.loaded());
          EXPECT_EQ(store.trouble(), t.why);
          store.SetInt("firstBootFlag", 1);
          EXPECT_FALSE(store.Save());
          t.mend(disk);
          EXPECT_FALSE(store.Save()) << "a store that was never read is never written";
          EXPECT_FALSE(std::filesystem::exists(disk / "prefs.sqlite")) << "no empty file left behind";
        }))
      GTEST_SKIP() << "no mount namespace here";
  }
}

}  // namespace
}  // namespace pelluvia
