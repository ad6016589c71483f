// The creature in the whole game, headless: swimming alone for minutes, chasing dropped food, the
// name and species panels, the identity start step, and a determinism hash of the tank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/Define.h"
#include "care/FoodManager.h"
#include "creature/NameInputPanel.h"
#include "creature/Player.h"
#include "creature/PlayerSelectPanel.h"
#include "platform/headless/HeadlessGame.h"
#include "scenes/CreatureTemplates.h"
#include "rules/DateString.h"
#include "scenes/Scenes.h"

namespace pelluvia {
namespace {

// The clock starts at this fixed moment, so stored dates can be computed from it, as the 600-day
// birth date below is.
constexpr int64_t kClock = 1798797600000000LL;  // 2027-01-01T10:00:00Z

// Holds one game and its data folder per test. The folder outlives a Launch(), which is how a test
// plays a later start with the data of the earlier one.
class CreatureScene : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pelluvia_creature_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An aborted run may have left its folder behind, and old prefs would turn a fresh
    // installation into a later start.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The game goes first, so that it is destroyed while its data folder still exists.
    game_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Returns with the main scene running and its opening dialogs still unanswered. A second call
  // replaces the game, so references from the first one are dead.
  HeadlessGame& Start(uint64_t seed = 7, SystemLanguage language = SystemLanguage::English) {
    Define::UseLanguage(language);
    HeadlessOptions o;
    o.dataDir = dir_.string();
    o.clockMicros = kClock;
    o.language = language;
    o.seed = seed;
    o.out = nullptr;
    o.registerScenes = RegisterScenes;
    o.bootScene = BOOT_SCENE;
    game_ = std::make_unique<HeadlessGame>(o);
    game_->Launch();
    ReachMainScene();
    return *game_;
  }

  void ReachMainScene() {
    // Waits at most 600 frames, ten seconds of game time, so a boot that hangs fails the check
    // below instead of looping forever.
    for (int i = 0; i < 600 && game_->world().sceneName() != "default"; ++i) game_->Frames(1);
    ASSERT_EQ(game_->world().sceneName(), "default");
    game_->Frames(2);
  }

  void AnswerAll(bool yes) {
    // The loop ends when no dialog is left to answer, so one that opens in response to an answer
    // is answered as well.
    while (game_->dialogs().AnswerOldest(yes)) {
    }
  }

  // An empty string means the command succeeded. Anything else is printed by the failed check.
  void Exec(const std::string& line) { ASSERT_EQ(game_->Exec(line), "") << line; }

  // Looks the object up on each call, because a relaunch loads the scene again and a kept
  // reference would be stale. The player must exist.
  GameObject& PlayerObject() { return *game_->world().Find("player"); }
  Player& ThePlayer() { return *PlayerObject().GetComponent<Player>(); }
  nlohmann::json Creature() { return game_->Dump()["creature"]; }

  std::filesystem::path dir_;
  std::unique_ptr<HeadlessGame> game_;
};

// The walls' inner faces.
constexpr float kLeft = -2.8f, kRight = 2.8f, kBottom = -4.5f, kTop = 5.0f;

TEST_F(CreatureScene, AloneForTenMinutesStaysInsideTheWallsAndKeepsMoving) {
  HeadlessGame& game = Start();
  AnswerAll(true);
  Transform& t = PlayerObject().transform;
  Vec3 last = t.position();
  double travelledThisMinute = 0;
  for (int second = 1; second <= 600; ++second) {
    game.RunSeconds(1);
    Vec3 p = t.position();
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "second " << second;
    ASSERT_TRUE(std::isfinite(t.rotation())) << "second " << second;
    ASSERT_GT(p.x, kLeft) << "second " << second;
    ASSERT_LT(p.x, kRight) << "second " << second;
    ASSERT_GT(p.y, kBottom) << "second " << second;
    ASSERT_LT(p.y, kTop) << "second " << second;
    // Adds straight lines between positions one second apart, so it is at most the real path and
    // cannot overstate the movement.
    travelledThisMinute += std::hypot(p.x - last.x, p.y - last.y);
    last = p;
    if (second % 60 == 0) {
      EXPECT_GT(travelledThisMinute, 0.3) << "minute " << second / 60;
      // Starting again each minute keeps a lively beginning from hiding a creature that stops
      // later.
      travelledThisMinute = 0;
    }
  }
}

TEST_F(CreatureScene, ACreatureThatOutgrewItsTankStillSwimsBetweenTheWalls) {
  HeadlessGame& game = Start();
  AnswerAll(true);
  // 600 days old in the smallest tank: drawn at scale 8.6, far past the bigger-tank offer.
  game.prefs().SetString("firstSaveDate", rules::MakeDateString(rules::TicksFromUnixMicros(kClock - 600LL * 86400 * 1000000)));
  // The new birth date is in the prefs by now, so this start builds the creature at its full age.
  game.Launch();
  ReachMainScene();
  AnswerAll(true);
  game.RunSeconds(1);
  // Makes sure the creature really is oversized. A small one would pass the wall checks without
  // proving anything.
  ASSERT_GT(PlayerObject().transform.localScale.y, 8.0f);
  Transform& t = PlayerObject().transform;
  Vec3 last = t.position();
  double travelled = 0;
  for (int second = 1; second <= 120; ++second) {
    game.RunSeconds(1);
    Vec3 p = t.position();
    ASSERT_TRUE(p.x > kLeft && p.x < kRight && p.y > kBottom && p.y < kTop) << "second " << second << ": " << p.x << ", " << p.y;
    travelled += std::hypot(p.x - last.x, p.y - last.y);
    last = p;
  }
  EXPECT_GT(travelled, 1.0) << "it swims, not wedged between the walls";
}

TEST_F(CreatureScene, DroppedFoodIsChasedAndEveryEatenPelletRaisesHungerByTen) {
  HeadlessGame& game = Start();
  AnswerAll(true);
  auto* food = game.world().FindObjectOfType<FoodManager>();
  ASSERT_NE(food, nullptr);
  // The key is absent until hunger first changes, so the default of 70 stands in for it.
  int hungerBefore = game.prefs().GetInt("hungryParam", 70);
  for (int i = 0; i < 3; ++i) Exec("press food");
  ASSERT_EQ(food->foodObjList.size(), 3u);

  // Follow the pellets: one that leaves the list above the floor was eaten.
  std::map<GameObject*, float> lastY;
  int eaten = 0;
  double closest = 1e9;
  // 90 * 60 frames are 90 seconds, far less than the time in which hunger loses a point, so eating
  // alone changes the value.
  for (int frame = 0; frame < 90 * 60; ++frame) {
    // Heights are noted before the frame runs, as a pellet may be gone after it. From then on the
    // pointer serves only as a key and is not followed.
    for (GameObject* p : food->foodObjList) lastY[p] = p->transform.position().y;
    if (!food->foodObjList.empty()) {
      Vec3 mouth = game.world().Find("mouse_pos")->transform.position();
      Vec3 first = food->foodObjList.front()->transform.position();
      closest = std::min(closest, static_cast<double>(std::hypot(first.x - mouth.x, first.y - mouth.y)));
    }
    game.Frames(1);
    for (auto it = lastY.begin(); it != lastY.end();) {
      bool gone = std::find(food->foodObjList.begin(), food->foodObjList.end(), it->first) == food->foodObjList.end();
      if (gone) {
        // The floor is at -4.5. A pellet last seen below -4.2 is taken to have reached it, one
        // that vanished higher up to have been eaten.
        if (it->second >= -4.2f) ++eaten;
        it = lastY.erase(it);
      } else {
        ++it;
      }
    }
  }
  EXPECT_EQ(game.Dump()["pellets"], 0);
  EXPECT_GE(eaten, 1) << "closest approach " << closest;
  // Starting from 70, two eaten pellets give 90 and three give 100.
  EXPECT_EQ(game.prefs().GetInt("hungryParam", 70), std::min(100, hungerBefore + 10 * eaten));
}

TEST_F(CreatureScene, HungerIsCappedAtOneHundredWhenPelletsAreEatenNearlyFull) {
  HeadlessGame& game = Start();
  AnswerAll(true);
  game.prefs().SetInt("hungryParam", 95);
  auto* food = game.world().FindObjectOfType<FoodManager>();
  for (int i = 0; i < 3; ++i) Exec("press food");
  int lastSeen = 95;
  for (int s = 0; s < 90 && !food->foodObjList.empty(); ++s) {
    game.RunSeconds(1);
    lastSeen = game.prefs().GetInt("hungryParam", 70);
    ASSERT_LE(lastSeen, 100);
  }
  // Whether a pellet is eaten is left open, so both values pass. A missing cap would show as 105.
  EXPECT_TRUE(lastSeen == 95 || lastSeen == 100);
}

TEST_F(CreatureScene, TapOnTheTankMovesTheCreatureTowardsThePointAndLeavesARipple) {
  HeadlessGame& game = Start();
  AnswerAll(true);
  game.RunSeconds(3);
  Vec3 start = PlayerObject().transform.position();
  // The target lies on the other side of the tank's middle in both directions, so it is at least
  // hypot(2, 2.5), about 3.2 units, away.
  Vec2 target{start.x > 0 ? -2.0f : 2.0f, start.y > 0 ? -2.5f : 2.5f};
  Exec("tap " + std::to_string(target.x) + " " + std::to_string(target.y));
  EXPECT_NE(game.world().Find("tap_effect"), nullptr);
  // No frame has run since the tap, so the command itself must have set the flag.
  EXPECT_TRUE(ThePlayer().isMoveToTapPos);
  double before = std::hypot(start.x - target.x, start.y - target.y), best = before;
  for (int s = 0; s < 30 && ThePlayer().isMoveToTapPos; ++s) {
    game.RunSeconds(1);
    Vec3 p = PlayerObject().transform.position();
    // Keeps the nearest approach instead of the final position, because the creature may swim on
    // before the next one-second sample.
    best = std::min(best, static_cast<double>(std::hypot(p.x - target.x, p.y - target.y)));
  }
  EXPECT_LT(best, before / 2);
  game.RunSeconds(1);
  EXPECT_EQ(game.world().Find("tap_effect"), nullptr);  // the ripple removes itself
}

TEST_F(CreatureScene, FreshInstallationMakesTheDefaultCreatureAndAsksForNothingButTheWelcome) {
  HeadlessGame& game = Start();
  // The defaults here and below differ from the expected values, so a key that was not stored
  // fails the check.
  EXPECT_EQ(game.prefs().GetInt("playerType", 0), 1);
  EXPECT_EQ(game.prefs().GetString("playerName", "?"), "Jellyfish");
  EXPECT_FALSE(game.dialogs().open().empty());  // the new-creature dialog
  EXPECT_EQ(ThePlayer().nameText->text, "Jellyfish");
  EXPECT_NE(ThePlayer().mousePosObj, nullptr);
}

TEST_F(CreatureScene, LaterStartKeepsTheNameAndTurnsTheCreatureWithinNinetyDegrees) {
  HeadlessGame& game = Start(11);
  AnswerAll(true);
  ThePlayer().SetPlayerName("Yura");
  game.Launch();
  ReachMainScene();
  EXPECT_EQ(game.prefs().GetString("playerName", ""), "Yura");
  EXPECT_EQ(ThePlayer().nameText->text, "Yura");
  float r = PlayerObject().transform.rotation();
  EXPECT_GE(r, -90.0f - 60.0f);  // the start turn, plus at most two frames of fast turning
  EXPECT_LE(r, 90.0f + 60.0f);
  // An angle of exactly zero would mean that the start turn was not applied.
  EXPECT_NE(r, 0.0f);
}

TEST_F(CreatureScene, NamePanelRemovesLineBreaksEndsTheEntryAndStoresOnOk) {
  HeadlessGame& game = Start();
  AnswerAll(true);
  struct Case {
    const char* typed;
    const char* button;
    const char* stored;
  };
  // The cases share one game and run in order, so each one starts from the name the previous one
  // stored. The doubled backslashes reach the type command as written, and it turns them into line
  // breaks.
  const Case cases[] = {
      {"Yu\\r\\nra", "ok", "Yura"},
      {"  spaced  ", "ok", "  spaced  "},
      {"", "ok", ""},
      {"Kurage\\n", "cancel", ""},  // cancel keeps the previous name (the empty one above)
      {"Medusa", "cancel", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " " << c.button);
    GameObject* panel = game.world().Instantiate(MakeNamePanel);
    panel->transform.SetParent(game.world().Find("Canvas"));
    game.Frames(1);
    auto* logic = panel->GetComponent<NameInputPanel>();
    EXPECT_EQ(logic->inputField->text, game.prefs().GetString("playerName", ""));
    logic->inputField->focused = true;
    // Typing replaces the field's content: the first case opens with "Jellyfish" and ends as
    // "Yura", not as both joined.
    Exec(std::string("type ") + c.typed);
    EXPECT_EQ(logic->inputField->text.find_first_of("\r\n"), std::string::npos);
    game.Frames(3);
    // A line break ends the entry but must not hide the field. The panel stays until one of its
    // buttons is pressed.
    EXPECT_TRUE(logic->inputField->gameObject().activeSelf());
    // Only the cases typed with an escape contain a line break, so only they must lose the focus.
    if (std::string(c.typed).find('\\') != std::string::npos) {
      EXPECT_FALSE(logic->inputField->focused);
    }
    Exec(std::string("panel ") + c.button);
    game.Frames(1);
    EXPECT_EQ(game.world().FindObjectOfType<NameInputPanel>(), nullptr);
    // The default "?" tells a stored empty name from a missing key.
    EXPECT_EQ(game.prefs().GetString("playerName", "?"), c.stored);
    EXPECT_EQ(ThePlayer().nameText->text, c.stored);
  }
}

TEST_F(CreatureScene, SpeciesPanelConfirmsBeforeStoringAndCloses) {
  HeadlessGame& game = Start(7, SystemLanguage::Japanese);
  AnswerAll(true);
  GameObject* panel = game.world().Instantiate(MakePlayerSelectPanel);
  game.Frames(1);
  auto* logic = panel->GetComponent<PlayerSelectPanel>();

  logic->OnButtonClick(0);
  EXPECT_TRUE(game.dialogs().open().empty());

  Exec("panel type_2");
  ASSERT_EQ(game.dialogs().open().size(), 1u);
  EXPECT_EQ(game.dialogs().open().front().kind, "choice");
  EXPECT_EQ(game.dialogs().open().front().text, "そのクラゲでよろしいですか？");
  Exec("answer no");
  game.Frames(1);
  // After a no, the old species stays stored and the panel stays open for another choice.
  EXPECT_EQ(game.prefs().GetInt("playerType", 0), 1);
  EXPECT_NE(game.world().FindObjectOfType<PlayerSelectPanel>(), nullptr);

  // Two questions are now waiting and the oldest is answered first. The first yes stores 3 and
  // closes the panel, and the second still stores 2 although the panel is gone.
  Exec("panel type_3");
  Exec("panel type_2");
  Exec("answer yes");
  game.Frames(1);
  EXPECT_EQ(game.prefs().GetInt("playerType", 0), 3);
  EXPECT_EQ(game.world().FindObjectOfType<PlayerSelectPanel>(), nullptr);
  ASSERT_FALSE(game.dialogs().open().empty());  // the second question, then the welcome again
  Exec("answer yes");
  game.Frames(1);
  EXPECT_EQ(game.prefs().GetInt("playerType", 0), 2);
}

// Two runs with one seed: the same tank, bit for bit.
TEST_F(CreatureScene, SameSeedSameTank) {
  auto run = [this](uint64_t seed) {
    // An empty folder makes each run a fresh installation. Prefs left by the first run would
    // change the second.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    HeadlessGame& game = Start(seed);
    AnswerAll(true);
    // The hashes are compared only with each other, so the start value matters only in being the
    // same for each run.
    uint64_t hash = 1469598103934665603ULL;
    auto mix = [&hash](float v) {
      uint32_t bits;
      // Hashes the exact bits, so even the smallest rounding difference between two runs shows.
      std::memcpy(&bits, &v, sizeof bits);
      for (int i = 0; i < 4; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ULL;
    };
    for (int frame = 0; frame < 3600; ++frame) {
      // Pellets drop at frames 0, 900, 1800 and 2700 and the tap comes at 1500, so the hash covers
      // chasing and tapping as well as swimming alone.
      if (frame % 900 == 0) game.Exec("press food");
      if (frame == 1500) game.Exec("tap 1.0 -2.0");
      game.Frames(1);
      Transform& t = PlayerObject().transform;
      mix(t.position().x);
      mix(t.position().y);
      mix(t.rotation());
    }
    // Ends this game before the next run deletes its folder.
    game_.reset();
    return hash;
  };
  uint64_t a = run(5), b = run(5), c = run(6);
  EXPECT_EQ(a, b);
  // Another seed must give another tank. Otherwise the equality above would also hold for a game
  // that ignores its seed.
  EXPECT_NE(a, c);
}

}  // namespace
}  // namespace pelluvia
