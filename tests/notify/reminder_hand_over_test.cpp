// A helper that ends while its data folder is removed, or removed and made anew by another game,
// keeps its hands off the new folder's autostart entry. The hook runs the other side at the very
// moment the helper has decided to end, so the interleaving is the same on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "platform/desktop/AutostartEntry.h"
#include "platform/desktop/ReminderBook.h"
#include "platform/desktop/ReminderHelper.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

TEST(ReminderHandOver, AnEndingHelperRemovesOnlyItsOwnFoldersEntry) {
  struct Case {
    const char* meanwhile;
    std::function<void(const std::string& data, std::optional<FileLock>& newHelper)> act;
    bool entryStays;
  } cases[] = {
      {"nothing", [](const std::string&, std::optional<FileLock>&) {}, false},
      {"the folder removed", [](const std::string& data, std::optional<FileLock>&) { std::filesystem::remove_all(data); },
       false},
      {"the folder made anew by a game that scheduled, its helper started",
       [](const std::string& data, std::optional<FileLock>& newHelper) {
         std::filesystem::remove_all(data);
         std::filesystem::create_directories(data);
         FileLock edit(ReminderEditLockPath(data), true);
         ASSERT_TRUE(EnsureAutostartEntry(PELLUVIA_BINARY, data));
         newHelper.emplace(ReminderHelperLockPath(data), false);
         ASSERT_TRUE(newHelper->held());
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    testing::ScratchDir config, root;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const std::string data = root / "data";
    std::filesystem::create_directories(data);
    ASSERT_TRUE(EnsureAutostartEntry(PELLUVIA_BINARY, data));
    std::optional<FileLock> newHelper;
    SetReminderHelperEndingHook([&] { c.act(data, newHelper); });
    int rc = -1;
    // Its own thread: the helper blocks its wake signals on the thread it runs on.
    std::thread helper([&] { rc = RunReminderHelper(data, PELLUVIA_TEST_ASSET_DIR); });
    helper.join();
    SetReminderHelperEndingHook({});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::filesystem::exists(AutostartEntryPath(data)), c.entryStays);
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace pelluvia
