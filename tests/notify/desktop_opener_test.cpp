// The window's web links through the desktop: the real game under Xvfb on a private session bus,
// with a stand-in portal on the bus and a stand-in xdg-open on PATH, each recording what it got.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "NotifyTestBus.h"
#include "RecordingPortal.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

using testing::ProgramResult;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Shell-looking characters stay one argument: nothing is ever given to a shell.
const std::string kPolicy = "https://pelluvia.example/privacy?a=1&b=$(touch_x);`id`|x";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

struct OpenerCase {
  const char* what;
  int portal;   // the portal's response code; -1: no portal on the bus
  int xdgOpen;  // xdg-open's exit status; -1: none on PATH
  bool byPortal, byXdgOpen, told;
};

void PrintTo(const OpenerCase& c, std::ostream* os) { *os << c.what; }

class DesktopOpener : public ::testing::TestWithParam<OpenerCase> {
 protected:
  void TearDown() override {
    for (const char* v : {"STANDIN_LOG", "PELLUVIA_POLICY_URL", "DBUS_SESSION_BUS_ADDRESS"}) ::unsetenv(v);
  }
};

// The portal first, else xdg-open; when neither opens it, a toast with the address.
TEST_P(DesktopOpener, OpensThePolicyPage) {
  if (!std::filesystem::exists(PELLUVIA_XVFB_RUN)) GTEST_SKIP() << "xvfb-run is not installed";
  const OpenerCase& c = GetParam();
  testing::PrivateSessionBus bus;
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  std::unique_ptr<testing::RecordingPortal> portal;
  if (c.portal >= 0) {
    portal = std::make_unique<testing::RecordingPortal>(bus.address(), c.portal);
    ASSERT_TRUE(portal->ready());
  }
  ScratchDir data, bin;
  if (c.xdgOpen >= 0) {
    WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$STANDIN_LOG\"\nexit " + std::to_string(c.xdgOpen) + "\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  }
  WriteFile(data / "session.txt", "run 0.5\npress menu\nrun 0.3\npress policy\nrun 2\n");
  ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
  ::setenv("STANDIN_LOG", (bin / "opened.txt").c_str(), 1);
  ::setenv("PELLUVIA_POLICY_URL", kPolicy.c_str(), 1);
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  // The game's PATH holds the stand-in only: the machine's own xdg-open is out of reach.
  ProgramResult r = testing::RunProgram({PELLUVIA_XVFB_RUN, "-a", "/usr/bin/env", "PATH=" + bin.path(), PELLUVIA_BINARY,
                                         "--lang", "en", "--data", data.path(), "--script", data / "session.txt"});
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::vector<std::string> toasts, clipboard, asked;
  for (auto& e : r.Events()) {
    if (e["event"] == "toast") toasts.push_back(e["text"]);
    if (e["event"] == "clipboard") clipboard.push_back(e["text"]);
    if (e["event"] == "open_url") asked.push_back(e["url"]);
  }
  const std::vector<std::string> once{kPolicy}, never;
  EXPECT_EQ(asked, once);
  EXPECT_EQ(portal ? portal->opened() : never, c.byPortal ? once : never);
  EXPECT_EQ(Lines(ReadFile(bin / "opened.txt")), c.byXdgOpen ? once : never);
  if (c.told) {
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_NE(toasts[0].find(kPolicy), std::string::npos) << toasts[0];
    EXPECT_EQ(clipboard, once) << "the address is there to paste";
  } else {
    EXPECT_EQ(toasts, never);
    EXPECT_EQ(clipboard, never);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, DesktopOpener,
    ::testing::Values(OpenerCase{"PortalOpens", 0, 0, true, false, false},
                      OpenerCase{"PlayerClosesThePortalsChooser", 1, 0, true, false, false},
                      OpenerCase{"PortalFailsXdgOpenOpens", 2, 0, true, true, false},
                      OpenerCase{"NoPortalXdgOpenOpens", -1, 0, false, true, false},
                      OpenerCase{"NoPortalXdgOpenFindsNoBrowser", -1, 3, false, true, true},
                      OpenerCase{"NoPortalNoXdgOpen", -1, -1, false, false, true}),
    [](const ::testing::TestParamInfo<OpenerCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pelluvia
