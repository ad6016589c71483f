// Two devices with separate stores move one creature by code through the whole game: menus,
// the confirmation, the code dialog, the entry panel, the restore and the reload.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/Define.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessGame.h"
#include "scene/set_up_check.h"
#include "scenes/Scenes.h"
#include "unit/fake_maker_server.h"

namespace pelluvia::test {
namespace {

// One device: a headless game in its own data folder, keeping its events.
struct Device {
  Device(const std::filesystem::path& dir, const std::string& clock) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    HeadlessOptions h;
    h.dataDir = dir.string();
    int64_t micros = 0;
    ParseIsoTime(clock, micros);
    h.clockMicros = micros;
    h.zone = "UTC";
    h.language = SystemLanguage::English;
    h.out = nullptr;
    h.registerScenes = RegisterScenes;
    h.bootScene = BOOT_SCENE;
    game = std::make_unique<HeadlessGame>(std::move(h));
    game->events().observer = [this](const nlohmann::json& e) {
      if (e["event"] == "dialog") dialogs.push_back(e["text"].get<std::string>());
    };
    game->Launch();
  }
  void Run(const std::vector<std::string>& lines) {
    for (auto& line : lines) ASSERT_EQ(game->Exec(line), "") << line;
  }
  // Runs frames until a dialog containing `text` has opened; the real-time limit only guards a broken build.
  bool RunUntilDialog(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto seen = [&] {
      for (auto& d : dialogs)
        if (d.find(text) != std::string::npos) return true;
      return false;
    };
    while (!seen() && std::chrono::steady_clock::now() < deadline) {
      game->Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return seen();
  }
  std::unique_ptr<HeadlessGame> game;
  std::vector<std::string> dialogs;
};

// A transfer desk: stores what the issue request carried and gives it back once for the code.
class TransferDesk {
 public:
  explicit TransferDesk(FakeMakerServer& server) {
    server.Handle("/dataTransfer_add", [this](const httplib::Request& req) {
      saved_["ABCD-EFGH-JKMN"] = {{"name", req.get_param_value("name")}, {"date_text", req.get_param_value("date_text")}};
      return FakeMakerServer::Reply{200, nlohmann::json{{"title", "Save-code"},
                                                        {"text", "Your code: ABCD-EFGH-JKMN"},
                                                        {"code", "ABCD-EFGH-JKMN"}}.dump()};
    });
    server.Handle("/dataTransfer_get", [this](const httplib::Request& req) {
      std::string code = req.get_param_value("code");  // the real server normalises the case too
      for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      auto it = saved_.find(code);
      if (it == saved_.end()) return FakeMakerServer::Reply{404, "no such code", "text/plain"};
      FakeMakerServer::Reply r{200, it->second.dump()};
      saved_.erase(it);
      return r;
    });
  }

 private:
  std::map<std::string, nlohmann::json> saved_;
};

class DataTransferScene : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("pelluvia-transfer-scene-" + std::to_string(::getpid()));
    server.Set("/", {200, "[]"});
    Define::UseLanguage(SystemLanguage::English);
    Define::UseServerRoot(server.Root());
  }
  void TearDown() override {
    Define::UseServerRoot("");
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
  FakeMakerServer server;
  TransferDesk desk{server};
};

TEST_F(DataTransferScene, CodeFromTheOldDeviceRestoresNameAndAgeOnTheNew) {
  Device oldDevice(root_ / "old", "2025-01-01T00:00:00Z");
  oldDevice.Run({"frames 30", "answer yes", "answer yes", "clock +10d", "run 2", "press menu", "run 1", "press name",
                 "run 1", "type Kurage Taro \xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB2", "panel ok", "run 1", "press menu",
                 "run 1", "press data_transfer_add", "answer yes"});
  ASSERT_TRUE(oldDevice.RunUntilDialog("Your code: ABCD-EFGH-JKMN"));
  oldDevice.Run({"answer yes", "run 1"});

  Device newDevice(root_ / "new", "2025-01-11T00:00:05Z");
  newDevice.Run({"frames 30", "answer yes", "answer yes", "run 2"});
  EXPECT_EQ(newDevice.game->Dump()["texts"]["day"], "Day 1");
  newDevice.Run({"press menu", "run 1", "press data_transfer_get", "run 1", "type abcd-efgh-jkmn\n"});
  EXPECT_EQ(newDevice.game->Exec("panel ok"), "") << "the code entry panel is open";
  ASSERT_TRUE(newDevice.RunUntilDialog("Your data was successfully restored."));
  newDevice.dialogs.clear();
  newDevice.Run({"answer yes"});  // reloads the main scene with the restored creature
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(NotSetUp(newDevice.game->Dump()), "") << "after " << i << " frames of the reload";
    newDevice.Run({"frames 1"});
  }
  // The growth message of the restored creature tells its whole growth on this device, from the
  // 20 mm of its birth to the size on the tank, not the moment since the replaced one's last update.
  ASSERT_EQ(newDevice.dialogs.size(), 1u);
  const std::string& grew = newDevice.dialogs[0];
  const std::string by = "Kurage Taro \xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB2 became bigger by ";
  ASSERT_EQ(grew.substr(0, by.size()), by) << grew;
  const double growth = std::stod(grew.substr(by.size()));
  const double size = std::stod(newDevice.game->Dump()["texts"]["size"].get<std::string>());
  EXPECT_NEAR(growth, 14.0, 0.01) << grew;
  EXPECT_NEAR(20 + growth, size, 0.0001) << grew;
  newDevice.Run({"run 2", "relaunch", "run 3"});

  oldDevice.Run({"relaunch", "run 3"});
  nlohmann::json before = oldDevice.game->Dump(), after = newDevice.game->Dump();
  EXPECT_EQ(after["prefs"]["playerName"], "Kurage Taro \xE3\x82\xAF\xE3\x83\xA9\xE3\x82\xB2");
  EXPECT_EQ(after["prefs"]["playerName"], before["prefs"]["playerName"]);
  EXPECT_EQ(after["prefs"]["firstSaveDate"], before["prefs"]["firstSaveDate"]);
  EXPECT_EQ(after["texts"]["day"], "Day 11");
  EXPECT_EQ(after["texts"]["day"], before["texts"]["day"]);
  EXPECT_EQ(after["texts"]["name"], before["texts"]["name"]);
  EXPECT_NEAR(std::stod(after["texts"]["size"].get<std::string>()), std::stod(before["texts"]["size"].get<std::string>()),
              0.01);
  // Hunger and water stay this device's own: the new tank's, fed and clean a moment ago.
  EXPECT_EQ(after["texts"]["food"], "70%");
  EXPECT_EQ(after["texts"]["water"], "100%");
}

TEST_F(DataTransferScene, UnknownCodeFailsAndChangesNothing) {
  Device device(root_ / "one", "2025-01-01T00:00:00Z");
  device.Run({"frames 30", "answer yes", "answer yes", "run 2", "press menu", "run 1", "press data_transfer_get",
              "run 1", "type ABCD-EFGH-JKMN", "panel ok"});
  ASSERT_TRUE(device.RunUntilDialog("An error has occured."));
  nlohmann::json d = device.game->Dump();
  EXPECT_EQ(d["prefs"]["playerName"], "Jellyfish");
  EXPECT_EQ(d["texts"]["day"], "Day 1");
}

}  // namespace
}  // namespace pelluvia::test
