// The real `pelluvia --headless` binary killed outright (SIGKILL, as a crash or a power cut would)
// a moment after the player acted: the next launch finds what the player did.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "unit/fake_maker_server.h"

namespace pelluvia {
namespace {

using testing::ProgramResult;
using testing::RunProgram;
using testing::ScratchDir;

// Nothing answers there: no notice or ad of a server running on the machine joins in.
const char* const kNoServer = "http://127.0.0.1:9/";

std::vector<std::string> Args(const ScratchDir& data, const char* clock, const std::string& server = kNoServer) {
  return {PELLUVIA_BINARY, "--headless", "--data", data.path(), "--clock", clock, "--tz", "UTC",
          "--lang",        "en",         "--server", server};
}

// Runs `script` and kills the game with SIGKILL as soon as it has printed its first dump (the
// script's last line), before it could end by itself; returns that dump.
nlohmann::json RunThenKill(const std::vector<std::string>& args, const std::string& script) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // Standard input stays open: the game waits for more lines instead of quitting (and saving).
  EXPECT_EQ(::write(in[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  nlohmann::json dump;
  std::string buffer;
  char chunk[4096];
  pollfd p{out[0], POLLIN, 0};
  while (dump.is_null() && ::poll(&p, 1, 120000) > 0) {  // the limit only guards a broken build
    ssize_t n = ::read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, static_cast<size_t>(n));
    for (size_t nl; dump.is_null() && (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
      auto e = nlohmann::json::parse(buffer.substr(0, nl), nullptr, false);
      if (!e.is_discarded() && e["event"] == "dump") dump = e;
    }
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(in[1]);
  ::close(out[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended before it was killed";
  return dump;
}

nlohmann::json LastDump(const ProgramResult& r) {
  nlohmann::json dump;
  for (auto& e : r.Events())
    if (e["event"] == "dump") dump = e;
  return dump;
}

struct Launches {
  nlohmann::json killed, next;  // their last dumps
};

// A first launch; then a game that plays `actions` once the launch's growth message is closed and
// is killed after its dump; then one more that plays `nextScript` to its end.
Launches KilledBetweenLaunches(const std::string& server, const char* killedAt, const std::string& actions,
                               const char* nextAt, const std::string& nextScript) {
  ScratchDir data;
  ProgramResult first = RunProgram(Args(data, "2024-03-01T00:00:00Z", server), "frames 30\nanswer yes\nanswer yes\nrun 1\n");
  EXPECT_EQ(first.exitCode, 0) << first.err;
  Launches l;
  l.killed = RunThenKill(Args(data, killedAt, server), "frames 30\nanswer yes\n" + actions + "dump\n");
  ProgramResult next = RunProgram(Args(data, nextAt, server), nextScript);
  EXPECT_EQ(next.exitCode, 0) << next.err;
  l.next = LastDump(next);
  return l;
}

TEST(KilledGame, WhatThePlayerDidIsThereAtTheNextLaunch) {
  struct Case {
    const char* what;
    std::string actions;   // played after the launch's growth message is closed
    const char* key;       // the preference that holds it
  };
  const Case cases[] = {
      {"a water change", "press water\nrun 4\nanswer yes\n", "lastWaterChangeDate"},
      {"pellets eaten", "press food\npress food\nrun 90\n", "hungryParam"},
      {"the tank put back to its first size", "pref int poolLv 1\nrun 1\npress pool_reset\nframes 1\nanswer yes\nrun 4\n",
       "poolLv"},
      {"the next music", "press menu\nrun 1\npress bgm\nrun 1\n", "CURRENT_BGM_INDEX_SAVE_KEY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two days on: the water has dulled and the creature is hungry, so each action changes a value.
    Launches l = KilledBetweenLaunches(kNoServer, "2024-03-03T00:01:00Z", c.actions + "run 3\n", "2024-03-03T00:05:00Z",
                                       "frames 30\ndump\n");
    const nlohmann::json &before = l.killed, &after = l.next;
    ASSERT_TRUE(before["prefs"].contains(c.key)) << before["prefs"].dump();
    ASSERT_FALSE(after.is_null());
    EXPECT_EQ(after["prefs"][c.key], before["prefs"][c.key]);
    for (const char* text : {"food", "water"}) EXPECT_EQ(after["texts"][text], before["texts"][text]) << text;
  }
}

TEST(KilledGame, ACodeSpentByTheServerWhoseReplyWasLostIsRestoredWhenTypedAgainAfterARestart) {
  // The server spends the code on the first redeem, but that reply never reaches the game (a
  // gateway gave up on it); the same request key then gets the record again, any other "used".
  test::FakeMakerServer server;
  server.Set("/", {200, "[]"});
  std::string spentFor;
  server.Handle("/dataTransfer_get", [&spentFor](const httplib::Request& req) {
    const std::string key = req.get_param_value("request_key");
    if (spentFor.empty()) {
      spentFor = key;
      return test::FakeMakerServer::Reply{504, "gateway timeout", "text/plain"};
    }
    if (key != spentFor) return test::FakeMakerServer::Reply{404, "used", "text/plain"};
    return test::FakeMakerServer::Reply{200, R"({"name":"Kurage Taro","date_text":"-8584975396854775808"})"};
  });
  const std::string redeem = "press menu\nrun 1\npress data_transfer_get\nrun 1\ntype abcd-efgh-jkmn\npanel ok\nrun 1\n";

  Launches l = KilledBetweenLaunches(server.Root(), "2024-03-01T00:10:00Z", redeem, "2024-03-01T00:20:00Z",
                                     "frames 30\nanswer yes\n" + redeem + "dump\n");
  const nlohmann::json &failed = l.killed, &restored = l.next;
  ASSERT_EQ(failed["dialogs"].size(), 1u) << failed["dialogs"].dump();
  EXPECT_EQ(failed["dialogs"][0]["text"], "An error has occured.");
  ASSERT_EQ(restored["dialogs"].size(), 1u) << restored["dialogs"].dump();
  EXPECT_EQ(restored["dialogs"][0]["text"], "Your data was successfully restored.");
  EXPECT_EQ(restored["prefs"]["playerName"], "Kurage Taro");
  EXPECT_EQ(server.Targets("/dataTransfer_get").size(), 2u);
}

TEST(KilledGame, ANewCodeAfterARestartStillReplacesTheOneIssuedBefore) {
  // The server replaces the codes issued to a key; the dialog tells the player the earlier one no longer works.
  test::FakeMakerServer server;
  server.Set("/", {200, "[]"});
  server.Set("/dataTransfer_add", {200, R"({"title":"Transfer code","text":"Your transfer code: ABCD","code":"ABCD"})"});
  const std::string issue = "press menu\nrun 1\npress data_transfer_add\nrun 1\nanswer yes\nrun 1\n";

  Launches l = KilledBetweenLaunches(server.Root(), "2024-03-01T00:10:00Z", issue, "2024-03-01T00:20:00Z",
                                     "frames 30\nanswer yes\n" + issue);
  ASSERT_EQ(l.killed["dialogs"].size(), 1u) << l.killed["dialogs"].dump();

  auto targets = server.Targets("/dataTransfer_add");
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(test::FakeMakerServer::RawParam(targets[1], "issuer_key"), test::FakeMakerServer::RawParam(targets[0], "issuer_key"));
}

}  // namespace
}  // namespace pelluvia
