// Glowing specks: a burst when the system starts, a stream for a while, and alive until the last
// speck of it and of its children's systems has died.
#include <gtest/gtest.h>

#include "platform/ParticleSystem.h"
#include "platform/World.h"

namespace pelluvia {
namespace {

// Steps a bare World in frames of 1/60 s and checks how many specks a ParticleSystem holds as they
// are born, shrink and die. The fields are set before the first Step, because that is when the
// burst comes out.
constexpr double kFrame = 1.0 / 60;

TEST(ParticleSystem, BurstsWhenItStartsMovesItsSpecksAndLetsThemDie) {
  World world(Services{});
  GameObject& o = world.CreateObject("burst");
  o.transform.localPosition = {1, 2, 0};
  auto& p = o.AddComponent<ParticleSystem>();
  p.burst = 8;
  p.lifetimeMin = 0.5f, p.lifetimeMax = 1.0f;
  EXPECT_TRUE(p.IsAlive()) << "its burst is still to come";
  world.Step(kFrame);
  ASSERT_EQ(p.specks().size(), 8u);
  for (const auto& s : p.specks()) {
    EXPECT_NEAR(s.position.x, 1, 0.1);  // born where the object is
    EXPECT_LE(p.ColorOf(s).a, 1.0f);
  }
  const float born = p.SizeOf(p.specks()[0]);
  // 21 frames so far are 0.35 s, under the shortest lifetime of 0.5 s, so the first speck is still
  // the one measured at birth.
  for (int i = 0; i < 20; ++i) world.Step(kFrame);
  ASSERT_FALSE(p.specks().empty());
  EXPECT_LT(p.SizeOf(p.specks()[0]), born) << "a speck shrinks as it ages";
  // 66 frames in all are 1.1 s, just past the longest lifetime of 1 s.
  for (int i = 0; i < 45; ++i) world.Step(kFrame);
  EXPECT_TRUE(p.specks().empty()) << "none outlives the longest lifetime";
  EXPECT_FALSE(p.IsAlive());
}

TEST(ParticleSystem, AStreamEmitsItsRateForItsTimeAndAChildKeepsTheParentAlive) {
  World world(Services{});
  GameObject& o = world.CreateObject("stream");
  auto& p = o.AddComponent<ParticleSystem>();
  p.burst = 0;
  p.rate = 30;
  p.emitSeconds = 1;
  p.lifetimeMin = p.lifetimeMax = 5;
  GameObject& child = world.CreateObject("late");
  child.transform.SetParent(&o);
  auto& c = child.AddComponent<ParticleSystem>();
  c.burst = 1;
  c.lifetimeMin = c.lifetimeMax = 10;
  // 1.5 s: the stream stopped after 1 s with 30 specks, and none has reached its 5 s yet.
  for (int i = 0; i < 90; ++i) world.Step(kFrame);
  EXPECT_NEAR(static_cast<double>(p.specks().size()), 30, 1);
  // 6.5 s in all: the last streamed speck died at about 6 s, while the child's lives for 10.
  for (int i = 0; i < 300; ++i) world.Step(kFrame);
  EXPECT_TRUE(p.specks().empty());
  EXPECT_FALSE(p.IsAlive(false));
  EXPECT_TRUE(p.IsAlive(true)) << "its child's speck still lives";
}

}  // namespace
}  // namespace pelluvia
