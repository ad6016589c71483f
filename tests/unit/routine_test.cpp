// Delayed routines: waits on game time, the next frame and the end of the frame; routines awaiting
// routines; and routines ending with their object (destroyed, hidden, or its own doing).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

namespace pelluvia {
namespace {

using Log = std::vector<std::string>;

// Counts coroutine frames that were freed: one lives in every routine below.
struct FrameGuard {
  int* freed;
  ~FrameGuard() { ++*freed; }
};

class Host : public Component {};

std::string Stamp(World& w, const char* what) { return std::string(what) + " @" + std::to_string(w.time().frameCount); }

Routine WaitThenLog(World* w, double seconds, Log* log, int* freed) {
  FrameGuard guard{freed};
  co_await WaitSeconds{seconds};
  log->push_back(Stamp(*w, "resumed"));
}

struct RoutineTest : ::testing::Test {
  World world{Services{}};
  GameObject& object = world.CreateObject("host");
  Host& host = object.AddComponent<Host>();
  Log log;
  int freed = 0;
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
};

TEST_F(RoutineTest, WaitSecondsCountsGameTimeNotFrames) {
  struct Case {
    double seconds, dt;
    long long resumeFrame;
  };
  // Started before frame 1, at game time 0: resumes on the first frame whose game time reaches the wait.
  for (const Case& c : {Case{0.1, 1.0 / 60.0, 6}, Case{0.5, 1.0 / 60.0, 30}, Case{1.0, 1.0 / 60.0, 60},
                        Case{0.5, 0.25, 2}, Case{0.6, 0.25, 3}, Case{2.0, 1.0, 2}}) {
    World w{Services{}};
    GameObject& o = w.CreateObject("host");
    Host& h = o.AddComponent<Host>();
    Log l;
    int f = 0;
    h.StartCoroutine(WaitThenLog(&w, c.seconds, &l, &f));
    while (l.empty() && w.time().frameCount < 1000) w.Step(c.dt);
    EXPECT_EQ(l, Log{"resumed @" + std::to_string(c.resumeFrame)}) << c.seconds << " s at " << c.dt;
    EXPECT_EQ(f, 1);
  }
}

Routine FrameSteps(World* w, Log* log) {
  log->push_back(Stamp(*w, "begin"));
  co_await NextFrame{};
  log->push_back(Stamp(*w, "next frame"));
  co_await EndOfFrame{};
  log->push_back(Stamp(*w, "end of frame"));
  co_await EndOfFrame{};
  log->push_back(Stamp(*w, "end of the following frame"));
  co_await NextFrame{};
  log->push_back(Stamp(*w, "next frame again"));
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameResumeOncePerWait) {
  Frames(1);
  host.StartCoroutine(FrameSteps(&world, &log));  // between frames 1 and 2
  Frames(5);
  EXPECT_EQ(log, (Log{"begin @1", "next frame @2", "end of frame @2", "end of the following frame @3",
                      "next frame again @4"}));
}

Routine Inner(World* w, Log* log, int* freed) {
  FrameGuard guard{freed};
  log->push_back(Stamp(*w, "inner begins"));
  co_await NextFrame{};
  co_await WaitSeconds{0.05};
  log->push_back(Stamp(*w, "inner ends"));
}

Routine Middle(World* w, Log* log, int* freed) {
  FrameGuard guard{freed};
  co_await Inner(w, log, freed);
  log->push_back(Stamp(*w, "middle after inner"));
  co_await Inner(w, log, freed);
}

Routine Outer(World* w, Log* log, int* freed) {
  FrameGuard guard{freed};
  log->push_back(Stamp(*w, "outer begins"));
  co_await Middle(w, log, freed);
  log->push_back(Stamp(*w, "outer ends"));
}

TEST_F(RoutineTest, ARoutineAwaitingARoutineResumesWhenItFinishes) {
  host.StartCoroutine(Outer(&world, &log, &freed));
  Frames(20);
  // Inner: next frame (1), then 0.05 s from 1/60 s: game time 4/60 at frame 4.
  EXPECT_EQ(log, (Log{"outer begins @0", "inner begins @0", "inner ends @4", "middle after inner @4",
                      "inner begins @4", "inner ends @8", "outer ends @8"}));
  EXPECT_EQ(freed, 4);
}

TEST_F(RoutineTest, DestroyingTheObjectEndsItsRoutinesAndFreesTheirFrames) {
  host.StartCoroutine(WaitThenLog(&world, 0.5, &log, &freed));
  host.StartCoroutine(Outer(&world, &log, &freed));  // suspended inside Inner
  Frames(1);
  world.Destroy(&object);
  Frames(60);
  EXPECT_EQ(log, (Log{"outer begins @0", "inner begins @0"}));
  EXPECT_EQ(freed, 4);  // WaitThenLog, Outer, Middle, Inner
}

TEST_F(RoutineTest, HidingTheObjectOrAnAncestorEndsItsRoutinesForGood) {
  GameObject& child = world.CreateObject("child");
  child.transform.SetParent(&object);
  Host& childHost = child.AddComponent<Host>();
  host.StartCoroutine(WaitThenLog(&world, 0.5, &log, &freed));
  childHost.StartCoroutine(WaitThenLog(&world, 0.5, &log, &freed));
  Frames(1);
  object.SetActive(false);
  Frames(1);
  object.SetActive(true);  // shown again: the ended routines stay ended
  Frames(60);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(freed, 2);
}

TEST_F(RoutineTest, ARoutineStartedOnAHiddenObjectDoesNotRun) {
  object.SetActive(false);
  host.StartCoroutine(WaitThenLog(&world, 0.0, &log, &freed));
  Frames(3);
  EXPECT_TRUE(log.empty());
}

// The routine ends its own object while it runs: it goes on to its next wait and stops there.
Routine EndsItsOwnObject(GameObject* self, bool destroy, Log* log, int* freed) {
  FrameGuard guard{freed};
  co_await NextFrame{};
  if (destroy) self->world().Destroy(self); else self->SetActive(false);
  log->push_back("after ending " + self->name);
  co_await NextFrame{};
  log->push_back("never");
}

TEST_F(RoutineTest, ARoutineThatDestroysOrHidesItsOwnObjectStopsAtItsNextWait) {
  for (bool destroy : {true, false}) {
    World w{Services{}};
    GameObject& o = w.CreateObject(destroy ? "destroyed" : "hidden");
    Host& h = o.AddComponent<Host>();
    Log l;
    int f = 0;
    h.StartCoroutine(EndsItsOwnObject(&o, destroy, &l, &f));
    for (int i = 0; i < 5; ++i) w.Step(1.0 / 60.0);
    EXPECT_EQ(l, Log{"after ending " + std::string(destroy ? "destroyed" : "hidden")});
    EXPECT_EQ(f, 1);
    EXPECT_EQ(w.Find("destroyed"), nullptr);
  }
}

// Ends its object and asks for a scene load in the middle of the routine pass.
Routine ReloadsItsScene(GameObject* self, Log* log, int* freed) {
  FrameGuard guard{freed};
  co_await WaitSeconds{0.05};
  self->world().Destroy(self);
  self->world().LoadScene("next");
  log->push_back("asked for the load in " + self->world().sceneName());
  co_await NextFrame{};
  log->push_back("never");
}

class SceneHost : public Component {
 public:
  explicit SceneHost(Log* log, int* freed) : log_(log), freed_(freed) {}
  void Start() override { StartCoroutine(ReloadsItsScene(&gameObject(), log_, freed_)); }
  Log* log_;
  int* freed_;
};

TEST_F(RoutineTest, ARoutineThatLoadsASceneFinishesItsStepBeforeTheLoad) {
  World w{Services{}};
  Log l;
  int f = 0;
  w.RegisterScene("first", [&](World& world) { world.CreateObject("host").AddComponent<SceneHost>(&l, &f); });
  w.RegisterScene("next", [&](World&) { l.push_back("next built"); });
  w.LoadScene("first");
  for (int i = 0; i < 10; ++i) w.Step(1.0 / 60.0);
  EXPECT_EQ(l, (Log{"asked for the load in first", "next built"}));
  EXPECT_EQ(f, 1);
}

// A routine whose component was removed would run on freed memory: it ends with the component.
class Remover : public Component {
 public:
  Remover(Log* log, int* freed) : log_(log), freed_(freed) {}
  void Start() override { StartCoroutine(Touch(this)); }
  static Routine Touch(Remover* self) {
    FrameGuard guard{self->freed_};
    co_await WaitSeconds{0.1};
    self->log_->push_back("touched " + self->label);
  }
  Log* log_;
  int* freed_;
  std::string label = "remover";
};

TEST_F(RoutineTest, RemovingAComponentEndsTheRoutinesItStarted) {
  Remover& r = object.AddComponent<Remover>(&log, &freed);
  host.StartCoroutine(WaitThenLog(&world, 0.1, &log, &freed));  // another component's routine goes on
  Frames(1);
  object.RemoveComponent(&r);
  Frames(20);
  EXPECT_EQ(log, Log{"resumed @6"});
  EXPECT_EQ(freed, 2);
}

}  // namespace
}  // namespace pelluvia
