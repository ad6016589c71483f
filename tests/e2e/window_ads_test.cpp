// The ads in the real window under Xvfb, served by the real pelluvia-server on loopback: with house
// ads published, the banner strip shows below the button row, an interstitial follows the menu's
// close and Escape closes it, and a later launch without a notice brings the dialog ad; with none
// published there is no ad furniture at all. The pictures are kept for people to look at.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "Spawn.h"
#include "server/ServerProcess.h"
#include "support/Picture.h"

namespace {
namespace fs = std::filesystem;
using pelluvia::servertest::RunServerCommand;
using pelluvia::servertest::ServerProcess;

const Region kStrip{0.05, 0.955, 0.95, 0.995};   // the bottom 50 of the canvas's 960 pixels
const Region kButtons{0.02, 0.82, 0.98, 0.9};    // the button row, just above it
const Region kCentre{0.15, 0.35, 0.85, 0.65};

// A picture host for the house ads, as a web server of the maker's would be.
class PictureHost {
 public:
  explicit PictureHost(const std::string& png) {
    server_.Get("/tide.png", [png](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~PictureHost() {
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/tide.png"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

struct Played {
  fs::path dir;
  int exitCode = -1;
  std::vector<nlohmann::json> dumps;
  Picture Shot(const char* name) const { return Picture((dir / name).string()); }
};

// Plays `script` in the window against a server on a store of its own, with `publish` run first.
Played PlayWindow(const std::string& name, const std::vector<std::vector<std::string>>& publish, std::string script) {
  Played run;
  auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  run.dir = fs::path(PELLUVIA_SHOT_ROOT) / ("run-" + name + "-" + std::to_string(stamp));
  fs::create_directories(run.dir);
  const std::vector<std::string> store{"--db", (run.dir / "server.sqlite").string()};
  for (auto command : publish) {
    command.insert(command.begin(), store.begin(), store.end());
    EXPECT_EQ(RunServerCommand(command).exitCode, 0) << command[3];
  }
  ServerProcess server(store, (run.dir / "server.log").string());
  for (size_t at; (at = script.find("{dir}")) != std::string::npos;) script.replace(at, 5, run.dir.string());
  std::ofstream(run.dir / "session.txt") << script;
  std::printf("screenshots: %s\n", run.dir.c_str());
  run.exitCode = Spawn({PELLUVIA_XVFB_RUN, "-a", "-s", "-screen 0 1280x1024x24", PELLUVIA_BINARY, "--lang", "en",
                        "--data", (run.dir / "data").string(), "--server", server.root(), "--clock",
                        "2026-06-01T09:00:00Z", "--script", (run.dir / "session.txt").string()},
                       run.dir / "events.jsonl", run.dir / "log.txt");
  std::ifstream in(run.dir / "events.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == "dump") run.dumps.push_back(j["ads"]);
  }
  return run;
}

bool HaveXvfb() { return !std::string(PELLUVIA_XVFB_RUN).empty() && fs::exists(PELLUVIA_XVFB_RUN); }

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WindowAds, PublishedHouseAdsShowInTheirThreePlaces) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  PictureHost pictures(FileBytes(std::string(PELLUVIA_ASSET_DIR) + "/Sprites/pelluvia.png"));
  const Played run = PlayWindow("ads",
                             {{"housead", "publish", "--id", "tide", "--title", "Tide Pool: a reef in your pocket",
                               "--text", "Our new aquarium game, free to play", "--link-url",
                               "https://example.org/tidepool", "--image-url", pictures.Url()}},
                             R"(run 2
key enter
run 1
key escape
run 1.5
shot {dir}/01_banner.png
dump
press menu
run 0.6
press menu_close
run 1
shot {dir}/02_interstitial.png
dump
key escape
run 0.6
shot {dir}/03_closed.png
dump
clock +1d
relaunch
run 3
answer yes
run 2
shot {dir}/04_dialog_ad.png
dump
)");
  ASSERT_EQ(run.exitCode, 0) << "see " << (run.dir / "log.txt");
  ASSERT_EQ(run.dumps.size(), 4u);
  EXPECT_EQ(run.dumps[0]["banner"]["title"], "Tide Pool: a reef in your pocket");
  const Picture banner = run.Shot("01_banner.png");
  ASSERT_TRUE(banner.ok());
  EXPECT_LT(banner.Mean(kStrip).Luma(), 60) << "the dark strip at the bottom";
  EXPECT_GT(banner.Mean(kButtons).Luma(), 60) << "the button row above it stays clear";

  EXPECT_EQ(run.dumps[1]["interstitial"]["ad"], "tide");
  EXPECT_GT(run.Shot("02_interstitial.png").ShareBrighterThan(kCentre, 225), 0.2) << "the interstitial's card";
  EXPECT_TRUE(run.dumps[2]["interstitial"].is_null()) << "Escape closed it";
  EXPECT_LT(run.Shot("03_closed.png").ShareBrighterThan(kCentre, 225), 0.02);

  ASSERT_EQ(run.dumps[3]["native"].size(), 1u) << run.dumps[3].dump();
  EXPECT_GT(run.Shot("04_dialog_ad.png").ShareBrighterThan(kCentre, 225), 0.1) << "the dialog ad's card";
}

TEST(WindowAds, WithoutHouseAdsThereIsNoAdFurniture) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  const Played run = PlayWindow("no-ads", {}, R"(run 2
key enter
run 1
key escape
run 1.5
press menu
run 0.6
press menu_close
run 1
shot {dir}/01_no_ads.png
dump
)");
  ASSERT_EQ(run.exitCode, 0) << "see " << (run.dir / "log.txt");
  ASSERT_EQ(run.dumps.size(), 1u);
  EXPECT_TRUE(run.dumps[0]["banner"].is_null());
  EXPECT_TRUE(run.dumps[0]["interstitial"].is_null());
  const Picture shot = run.Shot("01_no_ads.png");
  ASSERT_TRUE(shot.ok());
  EXPECT_GT(shot.Mean(kStrip).Luma(), 80) << "the sand, not a strip";
  EXPECT_LT(shot.ShareBrighterThan(kCentre, 225), 0.02) << "no card";
}

}  // namespace
