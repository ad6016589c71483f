/*
 * Checks how autostart entries are quoted, where they are written and how entries for several data
 * folders coexist. The tests that write files point XDG_CONFIG_HOME at a scratch folder, which
 * keeps them out of the user's real configuration. Since the environment belongs to the whole
 * process, they reset it at their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/desktop/AutostartEntry.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

// Two layers apply in turn. Quoting puts a backslash before a quote, backtick, dollar or
// backslash, then string escaping doubles each of those backslashes: one backslash becomes two,
// then four. A newline or tab is escaped by the second layer only, so it gets a single backslash,
// and a percent sign is doubled because Exec treats it as a field code.
TEST(AutostartEntry, ExecArgumentsAreQuotedThenEscapedAsStrings) {
  struct Case {
    std::string arg, quoted;
  } cases[] = {
      {"/usr/bin/pelluvia", R"("/usr/bin/pelluvia")"},
      {"/home/a b/data", R"("/home/a b/data")"},
      {R"(/x"y)", R"("/x\\"y")"},
      {"/x`y$z", R"("/x\\`y\\$z")"},
      {R"(/x\y)", R"("/x\\\\y")"},  // four backslashes for one
      {"/100%", R"("/100%%")"},
      {"/a\nb\tc", R"("/a\nb\tc")"},
      {"/ü/クラゲ", "\"/ü/クラゲ\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(c.arg), c.quoted) << c.arg;
}

TEST(AutostartEntry, WrittenUnderTheConfigHomeWithTheHelperCommand) {
  testing::ScratchDir config;
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const std::string data = "/home/u/.local/share/pelluvia";
  ASSERT_TRUE(EnsureAutostartEntry("/opt/pel luvia/pelluvia", data));
  const std::string path = AutostartEntryPath(data);
  // Position 0 makes this a prefix check; the rest of the name depends on the data folder.
  EXPECT_EQ(path.rfind(config / "autostart/pelluvia-reminders-", 0), 0u) << path;
  const std::string text = testing::ReadFile(path);
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << text;
  // The program's folder has a space, so this also shows that each argument is quoted separately.
  EXPECT_NE(text.find("\nExec=\"/opt/pel luvia/pelluvia\" \"--reminders\" \"--data\" "
                      "\"/home/u/.local/share/pelluvia\"\n"),
            std::string::npos)
      << text;
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ::setenv("HOME", config.path().c_str(), 1);
  // A relative XDG_CONFIG_HOME is ignored, so the folder falls back to .config under HOME.
  EXPECT_EQ(AutostartFolder(), config / ".config/autostart");
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(AutostartEntry, EachDataFolderHasItsOwnAndClearingOneLeavesTheOther) {
  testing::ScratchDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  // Both end in the same folder name, so entry names built from that alone would collide.
  const std::string a = "/home/u/.local/share/pelluvia", b = "/home/u/other games/pelluvia";
  // The single entry of earlier versions, naming folder a.
  std::filesystem::create_directories(config / "autostart");
  const std::string earlier = config / "autostart/pelluvia-reminders.desktop";
  // This entry names b, so ensuring a must leave it alone and ensuring b must replace it.
  testing::WriteFile(earlier, AutostartEntryText("/usr/bin/pelluvia", b));
  ASSERT_TRUE(EnsureAutostartEntry("/usr/bin/pelluvia", a));
  EXPECT_TRUE(std::filesystem::exists(earlier)) << "it names the other folder";
  ASSERT_TRUE(EnsureAutostartEntry("/usr/bin/pelluvia", b));
  EXPECT_FALSE(std::filesystem::exists(earlier)) << "replaced by b's own";
  ASSERT_NE(AutostartEntryPath(a), AutostartEntryPath(b));
  EXPECT_NE(testing::ReadFile(AutostartEntryPath(a)).find(QuoteExecArgument(a)), std::string::npos);
  EXPECT_NE(testing::ReadFile(AutostartEntryPath(b)).find(QuoteExecArgument(b)), std::string::npos);

  // Removal goes by data folder: a's entry disappears while b's stays.
  RemoveAutostartEntry(a);
  EXPECT_FALSE(std::filesystem::exists(AutostartEntryPath(a)));
  EXPECT_TRUE(std::filesystem::exists(AutostartEntryPath(b)));
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pelluvia
