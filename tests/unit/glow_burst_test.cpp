// Glow bursts along the creature's path and the components that end short-lived effects, in a
// bare world: when points are recorded, which ones a burst lights and when, and when each kind
// of effect goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lights/EffectRemoval.h"
#include "lights/Light4.h"
#include "platform/Animator.h"
#include "platform/World.h"
#include "scenes/EffectTemplates.h"

namespace pelluvia {
namespace {

// A creature that moves on every frame, and Light4 with templates that note what they make.
struct BurstWorld {
  struct Made {
    bool large;
    Vec3 at;
    double time;
  };
  // The templates capture this, so a BurstWorld must stay where it was built.
  explicit BurstWorld(uint64_t seed) : world(Services{}, seed) {
    creature = &world.CreateObject("player");
    auto& l4 = world.CreateObject("Light4").AddComponent<Light4>();
    light4 = &l4;
    l4.playerObj = creature;
    l4.smallEffectPrefab = [this](World& w) { return Note(w, false); };
    l4.largeEffectPrefab = [this](World& w) { return Note(w, true); };
  }
  GameObject* Note(World& w, bool large) {
    GameObject& o = w.CreateObject(large ? "large" : "small");
    // pending and made grow together, so the last pending.size() entries of made belong to this
    // frame: with 6 made and 2 pending, entries 4 and 5. The position stays empty for now, as the
    // object is placed only after this returns.
    pending.push_back(&o);
    made.push_back({large, {}, w.time().time});
    return &o;
  }
  void Frame(double dt) {
    frame++;
    // Set before the step, so a point recorded during it carries this frame's number.
    creature->transform.localPosition = {static_cast<float>(frame), 0, 0};  // x: the frame number
    const size_t before = light4->posList.size();
    world.Step(dt);
    // Where the templates' objects were put, once Light4 has placed them.
    for (size_t i = 0; i < pending.size(); ++i) made[made.size() - pending.size() + i].at = pending[i]->transform.position();
    pending.clear();
    if (light4->posList.size() > before) {
      recorded.push_back(light4->posList.back());
    } else if (before >= 2 && light4->posList.empty()) {  // recorded, and a burst took them all
      // The list was emptied within the step, so the new point cannot be read back from it and is
      // rebuilt from the creature's position. With 2 points before, this one is the third.
      recorded.push_back({static_cast<float>(frame), 0, 0});
      bursts.push_back(recorded.size());
    }
  }
  World world;
  GameObject* creature;
  Light4* light4;
  long long frame = 0;
  std::vector<GameObject*> pending;
  std::vector<Made> made;
  std::vector<Vec3> recorded;  // every point, in order
  std::vector<size_t> bursts;  // how many points had been recorded when each burst began
};

TEST(Light4, BurstsNeverComeBeforeTheThirdPointAndLightEveryPointSinceTheLastInOrder) {
  int withBursts = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    BurstWorld w(seed);
    for (int i = 0; i < 60 * 60; ++i) w.Frame(1.0 / 60);
    size_t previous = 0;
    std::vector<Vec3> smalls;
    for (auto& m : w.made)
      if (!m.large) smalls.push_back(m.at);
    size_t lit = 0;
    for (size_t b : w.bursts) {
      ASSERT_GE(b - previous, 3u) << "seed " << seed << ": a burst before its third point";
      // lit runs on from burst to burst: with bursts at 4 and 7 points, the first lights points 0
      // to 3 and the second 4 to 6. A burst still under way when the minute ends has fewer glows
      // than points, so the check stops when smalls runs out.
      for (size_t k = previous; k < b && lit < smalls.size(); ++k, ++lit)
        EXPECT_EQ(smalls[lit], w.recorded[k]) << "seed " << seed << ", point " << k;
      previous = b;
    }
    withBursts += !w.bursts.empty();
  }
  EXPECT_GT(withBursts, 30) << "most minutes of swimming have bursts";
}

TEST(Light4, PointsAreRecordedAtOnceThenEveryTwoToThreeSeconds) {
  BurstWorld w(3);
  w.Frame(1.0 / 60);
  ASSERT_EQ(w.recorded.size(), 1u) << "the first point on the first frame";
  double last = 1.0 / 60;
  for (int i = 0; i < 60 * 30 && w.bursts.empty(); ++i) {
    const size_t n = w.recorded.size();
    w.Frame(1.0 / 60);
    if (w.recorded.size() > n && w.bursts.empty()) {
      const double gap = w.world.time().time - last;
      EXPECT_GE(gap, 2.0 - 1e-6);
      // A wait ends on the first frame past its time, so one frame is allowed on top of the 3
      // seconds.
      EXPECT_LE(gap, 3.0 + 1.0 / 60 + 1e-6);
      last = w.world.time().time;
    }
  }
}

TEST(Light4, AFivePointBurstWaitsOneToTwoAndAHalfSecondsForItsFifthGlowThenHalfASecondForTheLarge) {
  constexpr double dt = 0.005;  // fine frames: each wait overshoots by less than one
  bool found = false;
  for (uint64_t seed = 1; seed < 200 && !found; ++seed) {
    BurstWorld w(seed);
    double began = -1;
    // 20 * 200 frames of 0.005 s make 20 seconds. Five points need 8 to 12: the first comes at
    // once, then four gaps of 2 to 3.
    for (int i = 0; i < 20 * 200 && !found; ++i) {
      w.Frame(dt);
      if (began < 0 && !w.bursts.empty()) {
        if (w.bursts.front() != 5) break;  // not a burst of five: try another seed
        began = w.world.time().time;
      }
      if (began >= 0 && !w.made.empty() && w.made.back().large) {
        ASSERT_EQ(w.made.size(), 6u);
        const double fifth = w.made[4].time - began, large = w.made[5].time - w.made[4].time;
        EXPECT_GE(fifth, 1.0 - 1e-6);
        // Leaves room for five waits that each overshoot by less than a frame: 2.5 + 5 * 0.005 =
        // 2.525.
        EXPECT_LE(fifth, 2.5 + 5 * dt + 1e-6);
        EXPECT_NEAR(large, 0.5, dt + 1e-6);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(w.made[static_cast<size_t>(k)].large, false);
        found = true;
      }
    }
  }
  EXPECT_TRUE(found) << "no seed gave a burst of five points";
}

TEST(EffectRemoval, AutoDestroyGoesOnTheFrameItsTimeHasAccumulated) {
  World world(Services{});
  GameObject& o = world.CreateObject("effect");
  o.AddComponent<AutoDestroy>();  // half a second
  const long long serial = o.serial();
  // 0.125 is exact in binary, so four steps add up to exactly 0.5 and no rounding delays the
  // removal by a frame.
  for (int i = 0; i < 3; ++i) world.Step(0.125);
  EXPECT_NE(world.FindBySerial(serial), nullptr) << "0.375 s";
  world.Step(0.125);
  EXPECT_EQ(world.FindBySerial(serial), nullptr) << "removed on the frame 0.5 s is reached";
}

TEST(EffectRemoval, TheGlowTemplatesEndThemselvesEachByItsOwnComponent) {
  const struct {
    const char* name;
    GameObject* (*make)(World&);
  } effects[] = {{"small", MakeSmallGlow}, {"large", MakeLargeGlow}};
  for (auto e : effects) {
    World world(Services{}, 5);
    // Counting the world's objects, not following one, also covers any further objects a template
    // makes.
    const size_t before = world.objects().size();
    world.Instantiate(e.make);
    EXPECT_GT(world.objects().size(), before);
    double t = 0;
    // The 5 second limit turns an effect that never ends into a failure instead of a hang.
    while (world.objects().size() > before && t < 5) {
      world.Step(1.0 / 60);
      t += 1.0 / 60;
    }
    EXPECT_EQ(world.objects().size(), before) << e.name << ": everything it made is gone";
    EXPECT_GT(t, 0.5) << e.name << ": not before it has shown";
    EXPECT_LT(t, 2.5) << e.name;
  }
}

TEST(EffectRemoval, AnAnimationEventEndsItsObjectAtItsTime) {
  World world(Services{});
  GameObject& o = world.CreateObject("flash");
  o.AddComponent<SelfDestroy>();
  auto& clip = o.AddComponent<Animator>();
  clip.keys = {{0, 1, 0}, {1, 2, 1}};
  // The event looks up SelfDestroy on the object it is handed, so that component has to be there
  // before the clip reaches 0.5 s.
  clip.events = {{0.5f, [](GameObject& self) { self.GetComponent<SelfDestroy>()->ExecDestroy(); }}};
  const long long serial = o.serial();
  for (int i = 0; i < 3; ++i) world.Step(0.125);
  // The scale goes from 1 at 0 s to 2 at 1 s, so at 0.375 s it is 1 + 0.375. The next step brings
  // the clip to 0.5 s, where the event fires.
  EXPECT_NEAR(o.transform.localScale.x, 1.375f, 1e-4) << "keyframes between the two";
  world.Step(0.125);
  EXPECT_EQ(world.FindBySerial(serial), nullptr);
}

}  // namespace
}  // namespace pelluvia
