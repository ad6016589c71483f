// The order of one frame: the scene load asked for during the last one, created, started, update,
// tweens, routines, physics, end of frame, deferred destroys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {
namespace {

using Log = std::vector<std::string>;

class Recorder : public Component {
 public:
  explicit Recorder(Log* log) : log_(log) {}
  void Awake() override { log_->push_back("awake"); }
  void Start() override {
    log_->push_back("start");
    StartCoroutine(Body(log_));
  }
  void Update() override {
    long long f = world().time().frameCount;
    log_->push_back("update " + std::to_string(f));
    if (f == 1) {
      Log* log = log_;
      world().tweens().Play(gameObject(), 1.5f / 60.0f, Ease::Linear, [log](float) { log->push_back("tween"); });
    }
    if (f == 3) {
      world().Destroy(&gameObject());
      world().LoadScene("b");
      log_->push_back("scene still " + world().sceneName());
    }
  }
  void OnDestroy() override { log_->push_back("destroy"); }

 private:
  static Routine Body(Log* log) {
    log->push_back("routine begins");
    co_await NextFrame{};
    log->push_back("routine");
    co_await EndOfFrame{};
    log->push_back("end of frame");
  }
  Log* log_;
};

TEST(FrameOrder, OneFrameRunsItsStepsInTheEngineOrder) {
  Log log;
  World world(Services{});
  world.physicsStep = [&](float) { log.push_back("physics"); };
  world.endOfFrameHooks.push_back([&] { log.push_back("hook"); });
  world.RegisterScene("a", [&](World& w) { w.CreateObject("rec").AddComponent<Recorder>(&log); });
  world.RegisterScene("b", [&](World&) { log.push_back("build b"); });

  world.LoadScene("a");
  for (int i = 0; i < 3; ++i) {
    log.push_back("frame");
    world.Step(1.0 / 60.0);
  }
  // The load waits for the next step: between frames the started scene "a" is what there is to see.
  EXPECT_EQ(world.sceneName(), "a");
  EXPECT_TRUE(world.scenePending());
  const Log expected = {
      "awake",
      // A tween applies its start value when it starts, then moves in the tween step of each frame.
      "frame", "start", "routine begins", "update 1", "tween", "tween", "physics", "hook",
      "frame", "update 2", "tween", "routine", "physics", "end of frame", "hook",
      "frame", "update 3", "scene still a", "physics", "hook", "destroy",
  };
  EXPECT_EQ(log, expected);
  log.clear();
  world.Step(1.0 / 60.0);
  EXPECT_EQ(world.sceneName(), "b");
  EXPECT_FALSE(world.scenePending());
  EXPECT_EQ(log, (Log{"build b", "physics", "hook"}));
}

class SceneRecorder : public Component {
 public:
  void Start() override { started = true; }
  void Update() override {
    if (reloadOnFrame == world().time().frameCount) world().LoadScene(world().sceneName());
  }
  bool started = false;
  long long reloadOnFrame = -1;
};

// What a back end could draw between frames: every shown object of the scene has started.
bool AllStarted(const World& world) {
  for (SceneRecorder* c : world.FindObjectsOfType<SceneRecorder>())
    if (!c->started) return false;
  return !world.FindObjectsOfType<SceneRecorder>().empty();
}

TEST(FrameOrder, NoLoadLeavesAnUnstartedSceneToBeDrawn) {
  World world(Services{});
  world.RegisterScene("a", [](World& w) {
    for (int i = 0; i < 3; ++i) w.CreateObject("part").AddComponent<SceneRecorder>().reloadOnFrame = 2;
  });
  world.LoadScene("a");  // the first scene, as a launch: built at once, started by the first frame
  for (int i = 0; i < 4; ++i) {
    world.Step(1.0 / 60.0);  // frame 2 reloads from an update
    EXPECT_TRUE(AllStarted(world)) << "after frame " << world.time().frameCount;
  }
  world.LoadScene("a");  // between frames, as a dialog answer: the running scene stays until the next
  EXPECT_TRUE(AllStarted(world));
  EXPECT_TRUE(world.scenePending());
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(AllStarted(world));
  EXPECT_FALSE(world.scenePending());
}

class Spawner : public Component {
 public:
  explicit Spawner(Log* log) : log_(log) {}
  void Update() override;
  Log* log_;
  bool spawned = false;
};

class Child : public Component {
 public:
  explicit Child(Log* log) : log_(log) {}
  void Awake() override { log_->push_back("child awake " + std::to_string(world().time().frameCount)); }
  void Start() override { log_->push_back("child start " + std::to_string(world().time().frameCount)); }
  void Update() override { log_->push_back("child update " + std::to_string(world().time().frameCount)); }
  Log* log_;
};

void Spawner::Update() {
  log_->push_back("spawner update " + std::to_string(world().time().frameCount));
  if (!spawned) {
    spawned = true;
    world().CreateObject("child").AddComponent<Child>(log_);
  }
}

TEST(FrameOrder, AnObjectCreatedDuringUpdateStartsOnTheNextFrameBeforeItsFirstUpdate) {
  Log log;
  World world(Services{});
  world.CreateObject("spawner").AddComponent<Spawner>(&log);
  world.Step(1.0 / 60.0);
  world.Step(1.0 / 60.0);
  const Log expected = {"spawner update 1", "child awake 1", "child start 2", "spawner update 2", "child update 2"};
  EXPECT_EQ(log, expected);
}

class Hider : public Component {
 public:
  explicit Hider(Log* log) : log_(log) {}
  void Start() override { log_->push_back("start " + gameObject().name); }
  void Update() override { log_->push_back("update " + gameObject().name); }
  Log* log_;
};

TEST(FrameOrder, HiddenAndDisabledComponentsAreNeitherStartedNorUpdated) {
  Log log;
  World world(Services{});
  world.CreateObject("shown").AddComponent<Hider>(&log);
  world.CreateObject("hidden").AddComponent<Hider>(&log);
  world.Find("hidden")->SetActive(false);
  world.CreateObject("disabled").AddComponent<Hider>(&log).enabled = false;
  world.Step(1.0 / 60.0);
  EXPECT_EQ(log, (Log{"start shown", "update shown"}));

  log.clear();
  for (auto& o : world.objects()) o->SetActive(true);
  world.Step(1.0 / 60.0);
  EXPECT_EQ(log, (Log{"start hidden", "update shown", "update hidden"}));
}

TEST(FrameOrder, GameTimeAndFrameTimeAdvanceByTheFrameTime) {
  World world(Services{});
  for (double dt : {0.25, 0.5, 1.0 / 60.0}) world.Step(dt);
  EXPECT_EQ(world.time().frameCount, 3);
  EXPECT_FLOAT_EQ(world.time().deltaTime, 1.0f / 60.0f);
  EXPECT_DOUBLE_EQ(world.time().time, 0.75 + 1.0 / 60.0);
}

}  // namespace
}  // namespace pelluvia
