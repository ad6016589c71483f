#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/desktop/AutostartEntry.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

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
  ASSERT_TRUE(EnsureAutostartEntry("/opt/pel luvia/pelluvia", "/home/u/.local/share/pelluvia"));
  const std::string text = testing::ReadFile(config / "autostart/pelluvia-reminders.desktop");
  EXPECT_NE(text.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nExec=\"/opt/pel luvia/pelluvia\" \"--reminders\" \"--data\" "
                      "\"/home/u/.local/share/pelluvia\"\n"),
            std::string::npos)
      << text;
  ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  ::setenv("HOME", config.path().c_str(), 1);
  EXPECT_EQ(AutostartEntryPath(), config / ".config/autostart/pelluvia-reminders.desktop");
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace pelluvia
