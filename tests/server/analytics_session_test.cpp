// A headless game's page views, sent to the real server on loopback: counted per page by the admin
// command, under one client id that the game's reset keeps; with analytics off nothing arrives.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "ServerTestSupport.h"

namespace pelluvia::servertest {
namespace {

struct Session {
  int exitCode = -1;
  std::vector<nlohmann::json> dumps;  // the prefs of each dump
};

class AnalyticsSession : public ::testing::Test {
 protected:
  void SetUp() override { server_ = store_.Start({"--pageview-flush-ms", "50"}); }

  // Runs the game headless on its own data folder against the server.
  Session Play(const std::string& script, const std::vector<std::string>& flags = {}) {
    const std::string scriptPath = store_.dir() + "/script.txt", out = store_.dir() + "/game.out";
    std::ofstream(scriptPath) << script;
    std::vector<std::string> args{"--headless", "--lang", "en", "--data", store_.dir() + "/game",
                                  "--clock", "2026-06-01T09:00:00Z", "--server", server_->root()};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back(scriptPath);
    Session session;
    session.exitCode = RunProgramTo(PELLUVIA_GAME_BINARY, args, out);
    std::istringstream lines(ReadFile(out));
    for (std::string line; std::getline(lines, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded() && j.value("event", "") == "dump") session.dumps.push_back(j["prefs"]);
    }
    return session;
  }
  std::map<std::string, int64_t> Counts() {
    std::map<std::string, int64_t> counts;
    std::istringstream lines(store_.Admin({"pageviews", "--json"}).out);
    for (std::string line; std::getline(lines, line);) {
      auto row = nlohmann::json::parse(line);
      counts[row["page"]] += row["views"].get<int64_t>();
    }
    return counts;
  }

  TestStore store_{Backend::kSqlite};
  std::unique_ptr<ServerProcess> server_;
};

// A first launch, a later one, the water and the menu: the pages the issue names.
const char* const kSession = R"(frames 30
answer yes
answer yes
run 1
relaunch
run 1
press water
run 3
answer yes
run 1
press menu
run 1
dump
)";

TEST_F(AnalyticsSession, APlayersPagesArriveAndAreCounted) {
  const Session s = Play(kSession);
  ASSERT_EQ(s.exitCode, 0);
  const std::map<std::string, int64_t> expected{{"Init", 1}, {"/Boot/Day1", 1}, {"/Button/water", 1}, {"/Button/menu", 1}};
  EXPECT_TRUE(Eventually([&] { return Counts() == expected; })) << store_.Admin({"pageviews"}).out;
}

TEST_F(AnalyticsSession, TheResetKeepsTheClientId) {
  const Session s = Play("frames 30\nanswer yes\nanswer yes\nrun 1\ndump\npress menu\nrun 0.5\npress reset\n"
                         "answer yes\nrun 2\ndump\n");
  ASSERT_EQ(s.exitCode, 0);
  ASSERT_EQ(s.dumps.size(), 2u);
  const std::string id = s.dumps[0].value("DeviceUniqueIdentifier", "");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(s.dumps[1].value("DeviceUniqueIdentifier", ""), id);
  EXPECT_NE(s.dumps[1].value("playerName", "?"), "?") << "the reset did run";
}

TEST_F(AnalyticsSession, WithAnalyticsOffNothingArrivesNowOrAtTheNextLaunch) {
  const Session off = Play(kSession, {"--analytics", "off"});
  ASSERT_EQ(off.exitCode, 0);
  EXPECT_FALSE(off.dumps.back().contains("DeviceUniqueIdentifier")) << "no id is made either";
  EXPECT_EQ(off.dumps.back().value("ANALYTICS_OPT_OUT", 0), 1);
  const Session later = Play("frames 30\nrun 1\n");  // the stored setting holds without the flag
  ASSERT_EQ(later.exitCode, 0);
  // A page posted now is counted after anything the game could have sent before it ended.
  ASSERT_EQ(Post(server_->root() + "mp/collect",
                 R"({"client_id":"1.2","events":[{"name":"page_view","params":{"page_title":"marker"}}]})")
                .status,
            204);
  ASSERT_TRUE(Eventually([&] { return Counts().count("marker") == 1; }));
  EXPECT_EQ(Counts(), (std::map<std::string, int64_t>{{"marker", 1}})) << store_.Admin({"pageviews"}).out;
}

}  // namespace
}  // namespace pelluvia::servertest
