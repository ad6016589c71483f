// The real game in its window under Xvfb: one scripted session feeds, lets days pass, changes the
// water, opens the menu and renames the creature in Japanese, steps through the light modes from
// the menu and shares a picture of the tank, taking pictures along the way. The
// pictures are kept in a folder named in the output, for people to look at; the tests check that
// they differ where they must.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Spawn.h"
#include "support/Picture.h"

namespace {
namespace fs = std::filesystem;

// The session, one shot name per step worth seeing. The dialogs are answered with keys and the
// menu opened with the mouse, through the window's own input path.
const char* const kScript = R"(run 2
shot {dir}/01_welcome.png
key enter
run 1
key escape
run 1
shot {dir}/02_tank.png
press food
run 1.2
shot {dir}/03_fed.png
clock +2d
run 11
shot {dir}/04_two_days_later.png
press water
run 0.5
shot {dir}/05_water_change_fade.png
run 2
shot {dir}/06_water_clean_dialog.png
answer yes
run 0.3
click 486 830
run 1
shot {dir}/07_menu.png
press name
run 1
shot {dir}/08_name_panel.png
type ユラ
run 0.5
shot {dir}/09_name_typed.png
panel ok
run 1
shot {dir}/10_renamed.png
)";

// Then the next light mode from the menu's light row, four times round to off, each shown with
// the menu closed; then the picture button, and a last look.
const char* const kLightModes[] = {"11_light_2.png", "12_light_3.png", "13_light_4.png", "14_light_off.png"};
const char* const kLightStep = "click 486 830\nrun 0.5\nclick 162 348\nrun 0.3\nclick 270 792\nrun 2\nshot {dir}/";
const char* const kShare = "click 270 830\nrun 1\nshot {dir}/15_shared.png\ndump\n";

const Region kWater{0.1, 0.3, 0.9, 0.55};   // open water below the texts, above the buttons
const Region kCentre{0.15, 0.35, 0.85, 0.65};
const Region kNameLabel{0.2, 0.08, 0.8, 0.18};
const Region kWhole{0, 0, 1, 1};

struct Session {
  fs::path dir;
  int exitCode = -1;
  std::vector<nlohmann::json> events;
  std::string Shot(const char* name) const { return (dir / name).string(); }
  const nlohmann::json* LastDump() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->value("event", "") == "dump") return &*it;
    return nullptr;
  }
};

class WindowFlow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::string(PELLUVIA_XVFB_RUN).empty() || !fs::exists(PELLUVIA_XVFB_RUN)) return;
    session_ = new Session;
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    session_->dir = fs::path(PELLUVIA_SHOT_ROOT) / ("run-" + std::to_string(stamp));
    fs::create_directories(session_->dir);
    std::string script = kScript;
    for (const char* shot : kLightModes) script += std::string(kLightStep) + shot + "\n";
    script += kShare;
    for (size_t at; (at = script.find("{dir}")) != std::string::npos;) script.replace(at, 5, session_->dir.string());
    std::ofstream(session_->dir / "session.txt") << script;
    std::printf("screenshots: %s\n", session_->dir.c_str());
    // The desktop's opener is a stand-in that notes what it was asked to open.
    const fs::path bin = session_->dir / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (session_->dir / "opened.txt").string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    const char* path = std::getenv("PATH");
    setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    // Each picture also drawn whole off screen beside it (NAME.png.whole.png).
    setenv("PELLUVIA_SHOT_WHOLE", "1", 1);
    session_->exitCode = Spawn({PELLUVIA_XVFB_RUN, "-a", "-s", "-screen 0 1280x1024x24", PELLUVIA_BINARY, "--lang", "ja",
                                "--data", (session_->dir / "data").string(), "--clock", "2026-06-01T09:00:00Z",
                                "--pictures", (session_->dir / "Pictures").string(),
                                "--script", (session_->dir / "session.txt").string()},
                               session_->dir / "events.jsonl", session_->dir / "log.txt");
    std::ifstream in(session_->dir / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_discarded()) session_->events.push_back(std::move(j));
    }
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    if (!session_) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    ASSERT_EQ(session_->exitCode, 0) << "the scripted session failed; see " << (session_->dir / "log.txt");
  }
  static Picture Load(const char* name) {
    Picture p(session_->Shot(name));
    EXPECT_TRUE(p.ok()) << "no picture " << session_->Shot(name);
    return p;
  }
  static Session* session_;
};
Session* WindowFlow::session_ = nullptr;

// The window draws and sends to the screen only what changed since the frame before; what the
// player sees must be, pixel for pixel, the frame drawn whole.
TEST_F(WindowFlow, EveryPictureIsTheFrameDrawnWhole) {
  const char* names[] = {"01_welcome.png", "02_tank.png", "03_fed.png", "04_two_days_later.png",
                         "05_water_change_fade.png", "06_water_clean_dialog.png", "07_menu.png",
                         "08_name_panel.png", "09_name_typed.png", "10_renamed.png", "11_light_2.png",
                         "12_light_3.png", "13_light_4.png", "14_light_off.png"};
  for (const char* n : names) {
    Picture shown = Load(n);
    Picture whole(session_->Shot(n) + ".whole.png");
    ASSERT_TRUE(whole.ok()) << n << ": no picture drawn whole beside it";
    ASSERT_EQ(whole.width(), shown.width()) << n;
    EXPECT_EQ(shown.ShareDifferent(whole, kWhole, 0), 0.0) << n;
  }
}

TEST_F(WindowFlow, EveryPictureIsTakenAtTheWindowsSize) {
  const char* names[] = {"01_welcome.png", "02_tank.png", "03_fed.png", "04_two_days_later.png",
                         "05_water_change_fade.png", "06_water_clean_dialog.png", "07_menu.png",
                         "08_name_panel.png", "09_name_typed.png", "10_renamed.png", "11_light_2.png",
                         "12_light_3.png", "13_light_4.png", "14_light_off.png", "15_shared.png"};
  Picture first = Load(names[0]);
  ASSERT_TRUE(first.ok());
  for (const char* n : names) {
    Picture p = Load(n);
    EXPECT_EQ(p.width(), first.width()) << n;
    EXPECT_EQ(p.height(), first.height()) << n;
  }
}

TEST_F(WindowFlow, TheWaterTurnsGreenAsDaysPass) {
  Rgb clean = Load("02_tank.png").Mean(kWater), dirty = Load("04_two_days_later.png").Mean(kWater);
  // Two days take 28 points of quality: the tint keeps green and drops red and blue to 0.79.
  EXPECT_LT(dirty.r, clean.r * 0.9);
  EXPECT_LT(dirty.b, clean.b * 0.9);
  EXPECT_GT(dirty.g, clean.g * 0.93);
}

TEST_F(WindowFlow, TheScreenIsBlackHalfASecondIntoTheWaterChange) {
  EXPECT_LT(Load("05_water_change_fade.png").Mean(kWhole).Luma(), 12.0);
  EXPECT_GT(Load("04_two_days_later.png").Mean(kWhole).Luma(), 40.0);
}

TEST_F(WindowFlow, DialogsAreDrawnAsCardsOverTheGame) {
  EXPECT_GT(Load("06_water_clean_dialog.png").ShareBrighterThan(kCentre, 225), 0.2);
  EXPECT_GT(Load("01_welcome.png").ShareBrighterThan(kCentre, 225), 0.2);
  EXPECT_LT(Load("02_tank.png").ShareBrighterThan(kCentre, 225), 0.02);
  bool asked = false;
  for (auto& e : session_->events)
    asked = asked || (e.value("event", "") == "dialog" && e.value("title", "") == "水が綺麗になりました！");
  EXPECT_TRUE(asked);
}

TEST_F(WindowFlow, KeysAnswerDialogsAndTheMouseOpensTheMenu) {
  // Enter closed the welcome, Escape the feeding hint: the tank showed without a card.
  EXPECT_LT(Load("02_tank.png").ShareBrighterThan(kCentre, 225), 0.02);
  bool menuPage = false;
  for (auto& e : session_->events) menuPage = menuPage || (e.value("event", "") == "page" && e.value("name", "") == "/Button/menu");
  EXPECT_TRUE(menuPage);
}

TEST_F(WindowFlow, FeedingAndTheMenuChangeThePicture) {
  EXPECT_GT(Load("03_fed.png").ShareDifferent(Load("02_tank.png"), kWhole, 60), 0.0005);
  EXPECT_GT(Load("07_menu.png").ShareDifferent(Load("04_two_days_later.png"), kCentre, 60), 0.3);
}

TEST_F(WindowFlow, TheNewJapaneseNameIsTypedSavedAndShown) {
  EXPECT_GT(Load("09_name_typed.png").ShareDifferent(Load("08_name_panel.png"), kCentre, 60), 0.001);
  EXPECT_GT(Load("10_renamed.png").ShareDifferent(Load("04_two_days_later.png"), kNameLabel, 60), 0.005);
  const nlohmann::json* dump = session_->LastDump();
  ASSERT_NE(dump, nullptr);
  EXPECT_EQ((*dump)["texts"].value("name", ""), "ユラ");
  EXPECT_EQ((*dump)["prefs"].value("playerName", ""), "ユラ");
}

TEST_F(WindowFlow, EveryLightModeLooksDifferentFromTheOthersAndFromOff) {
  const char* modes[] = {"10_renamed.png", "11_light_2.png", "12_light_3.png", "13_light_4.png", "14_light_off.png"};
  for (size_t i = 0; i < 5; ++i)
    for (size_t j = i + 1; j < 5; ++j)
      EXPECT_GT(Load(modes[i]).ShareDifferent(Load(modes[j]), kWater, 45), 0.15) << modes[i] << " and " << modes[j];
  // A lit mode dims the tank around its lights; off shows the water as it is.
  EXPECT_GT(Load("14_light_off.png").Mean(kWater).Luma(), Load("13_light_4.png").Mean(kWater).Luma());
  std::vector<std::string> pages;
  for (auto& e : session_->events)
    if (e.value("event", "") == "page" && e.value("name", "").rfind("/Button/light/", 0) == 0) pages.push_back(e["name"]);
  EXPECT_EQ(pages, (std::vector<std::string>{"/Button/light/2", "/Button/light/3", "/Button/light/4",
                                             "/Button/light/OFF"}));
  const nlohmann::json* dump = session_->LastDump();
  ASSERT_NE(dump, nullptr);
  EXPECT_EQ((*dump)["prefs"].value("LIGHT_TYPE", -1), 4);
}

TEST_F(WindowFlow, ThePictureButtonSharesTheTankWithTheNameAndSaysWhereThePictureWent) {
  const nlohmann::json* share = nullptr;
  std::string clipboard, toast;
  for (auto& e : session_->events) {
    const std::string kind = e.value("event", "");
    if (kind == "share") share = &e;
    if (kind == "clipboard") clipboard = e.value("text", "");
    if (kind == "toast") toast = e.value("text", "");
  }
  ASSERT_NE(share, nullptr);
  const std::string text = (*share)["text"];
  EXPECT_EQ(text.rfind("うちのユラがここまで大きくなりました。\n", 0), 0u) << text;
  EXPECT_EQ(clipboard, text) << "the share text is on the clipboard";
  const fs::path copy = (*share)["saved"].get<std::string>();
  EXPECT_EQ(copy.parent_path(), session_->dir / "Pictures");
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_NE(toast.find("保存しました"), std::string::npos) << toast;
  std::ifstream opened(session_->dir / "opened.txt");
  std::string first;
  std::getline(opened, first);
  EXPECT_EQ(first, copy.string()) << "the copy was handed to the desktop's opener";
  // The picture is the window's frame without the button row; the screen after it has the row again.
  Picture shared(copy.string()), after = Load("15_shared.png");
  ASSERT_TRUE(shared.ok());
  EXPECT_EQ(shared.width(), after.width());
  EXPECT_EQ(shared.height(), after.height());
  const Region buttonRow{0.02, 0.83, 0.98, 0.9};
  EXPECT_GT(after.ShareDifferent(shared, buttonRow, 60), 0.05);
}

// The session's music and effects (the food's drop, the water change) go through the device
// (SDL's dummy driver here) with no error or warning of the sound's.
TEST_F(WindowFlow, TheSessionSoundsWithNoAudioError) {
  std::ifstream log(session_->dir / "log.txt");
  bool opened = false;
  for (std::string line; std::getline(log, line);) {
    if (line.find("audio:") == std::string::npos) continue;
    opened = opened || line.find("audio: device open") != std::string::npos;
    EXPECT_NE(line.find(" info audio:"), std::string::npos) << "not a warning or an error: " << line;
  }
  EXPECT_TRUE(opened) << "the device opened";
  const nlohmann::json* dump = session_->LastDump();
  ASSERT_NE(dump, nullptr);
  const nlohmann::json& audio = (*dump)["audio"];
  EXPECT_GE(audio.value("clips", 0), 2) << "music and at least one effect were loaded: " << audio.dump();
  bool playing = false;
  for (const auto& m : audio["music"]) playing = playing || m.value("playing", false);
  EXPECT_TRUE(playing) << audio.dump();
}

// The same window in English: the first launch greets in English, drawn as a card.
TEST(WindowInEnglish, TheFirstLaunchGreetsInEnglish) {
  if (std::string(PELLUVIA_XVFB_RUN).empty() || !fs::exists(PELLUVIA_XVFB_RUN)) GTEST_SKIP() << "no xvfb-run";
  auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
  fs::path dir = fs::path(PELLUVIA_SHOT_ROOT) / ("run-en-" + std::to_string(stamp));
  fs::create_directories(dir);
  std::ofstream(dir / "session.txt") << "run 2\nshot " << (dir / "01_welcome_en.png").string() << "\ndump\n";
  std::printf("screenshots: %s\n", dir.c_str());
  ASSERT_EQ(Spawn({PELLUVIA_XVFB_RUN, "-a", "-s", "-screen 0 1280x1024x24", PELLUVIA_BINARY, "--lang", "en", "--data",
                   (dir / "data").string(), "--script", (dir / "session.txt").string()},
                  dir / "events.jsonl", dir / "log.txt"),
            0);
  std::ifstream in(dir / "events.jsonl");
  std::string greeting;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("event", "") == "dialog" && greeting.empty()) greeting = j.value("title", "");
  }
  EXPECT_EQ(greeting, "Grow your Jellyfish!");
  Picture p((dir / "01_welcome_en.png").string());
  ASSERT_TRUE(p.ok());
  EXPECT_GT(p.ShareBrighterThan(kCentre, 225), 0.2);
}

}  // namespace
