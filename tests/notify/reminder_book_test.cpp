/*
 * Checks how a reminder book survives its trip to disk. One test writes a filled book and compares
 * what comes back, while the other gives the reader an absent file and then a row of damaged ones
 * and expects an empty book every time, never a crash or invented values. Both use the path that
 * ReminderBookPath derives from a scratch folder of their own, so neither sees the other's file.
 */
#include <gtest/gtest.h>

#include "platform/desktop/ReminderBook.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

TEST(ReminderBook, RoundTripsThroughTheFile) {
  testing::ScratchDir dir;
  ReminderBook b;
  b.app = "クラゲ育成";
  b.channel = "channel_0";
  // The Japanese text and its full-width space must come back unchanged, so the file has to carry
  // more than ASCII.
  b.pending.push_back({1, 1766438400250, "", "急いで餌をあげてください！\u3000Yuraが死んでしまいそうです！", "hunger", 0});
  b.pending.push_back({2, 1767043200000, "", "Remember Jellyfish...", "weekly", 0});
  b.nextSeq = 3;
  b.shown.push_back({7, ":1.4", "0123abcd"});
  const std::string path = ReminderBookPath(dir.path());
  ASSERT_TRUE(WriteReminderBook(path, b));
  // Pins the stored form of a time: 1766438400250 ms becomes UTC text that keeps its last 250 ms.
  EXPECT_NE(testing::ReadFile(path).find("\"at\": \"2025-12-22T21:20:00.250Z\""), std::string::npos);

  ReminderBook r = ReadReminderBook(path);
  EXPECT_EQ(r.app, b.app);
  EXPECT_EQ(r.nextSeq, 3);
  ASSERT_EQ(r.pending.size(), 2u);
  EXPECT_EQ(r.pending[0].atMs, 1766438400250);
  EXPECT_EQ(r.pending[0].text, b.pending[0].text);
  EXPECT_EQ(r.pending[1].kind, "weekly");
  ASSERT_EQ(r.shown.size(), 1u);
  EXPECT_EQ(r.shown[0].id, 7u);
  EXPECT_EQ(r.shown[0].owner, ":1.4");
  // The finished file stands alone: no temporary sibling may be left beside it.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ReminderBook, MissingOrDamagedFilesReadAsEmpty) {
  testing::ScratchDir dir;
  const std::string path = ReminderBookPath(dir.path());
  // Nothing has been written yet, so this read covers the missing file.
  EXPECT_TRUE(ReadReminderBook(path).empty());
  for (const char* bad : {"", "{", "[]", R"({"version":2})", R"({"version":1,"pending":[{"at":"yesterday"}]})",
                          // Found by fuzz_reminder_book: numbers that do not fit were converted anyway
                          // (undefined behaviour), and the largest seq overflowed the next one.
                          R"({"version":7.7e61})", R"({"version":1.5})",
                          R"({"version":1,"nextSeq":1e300})",
                          R"({"version":1,"pending":[{"at":"2024-01-01T00:00:00Z","badge":4294967296}]})",
                          R"({"version":1,"pending":[{"at":"2024-01-01T00:00:00Z","seq":9223372036854775807}]})",
                          R"({"version":1,"shown":[{"id":-1}]})"}) {
    testing::WriteFile(path, bad);
    EXPECT_TRUE(ReadReminderBook(path).empty()) << bad;
  }
}

}  // namespace
}  // namespace pelluvia
