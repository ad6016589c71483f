// The tween service: easing curves, forward and reverse play, and tweens ending with their owner.
#include <gtest/gtest.h>

#include <vector>

#include "platform/Engine.h"

namespace pelluvia {
namespace {

// Checks the curve function alone on fixed inputs, then whole tweens advanced by hand through
// World::Step. A tween applies its start value as soon as it is started, so the tests can read a
// result before the first frame and count later values from there. Frames are 0.1 s long, which
// puts five frames at the middle of a 1 s tween. Tests that need such a tween finished run at
// least eleven.
TEST(Easing, CurvesStartAtZeroEndAtOneAndPassTheirKnownMiddles) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},
      // Elastic ease-out overshoots: 2^-5 * sin(4.25 * 2pi/3) + 1.
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutElastic, 0.1f, 1.25f},
      // Bounce ease-out: 7.5625 (t - 1.5/2.75)^2 + 0.75 on the second arc.
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f},
      {Ease::OutBounce, 0.2f, 0.3025f},
  };
  // Worked values: OutBounce at 0.2 is still on the first arc, 7.5625 * 0.2^2 = 0.3025. OutElastic
  // at 0.1 is 2^-1 * sin(0.25 * 2pi/3) + 1 = 1.25.
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease) << " at " << c.t;
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InOutSine, Ease::OutCubic,
                 Ease::OutElastic, Ease::OutBounce, Ease::OutBack}) {
    EXPECT_FLOAT_EQ(Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
    // The elastic formula alone would give about 1.0005 at t = 1, too far off for this comparison,
    // so Evaluate has to return the end value itself.
    EXPECT_FLOAT_EQ(Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
    EXPECT_FLOAT_EQ(Evaluate(e, 2.0f), 1.0f) << "clamped above, " << static_cast<int>(e);
    EXPECT_FLOAT_EQ(Evaluate(e, -1.0f), 0.0f) << "clamped below, " << static_cast<int>(e);
  }
}

struct TweenTest : ::testing::Test {
  World world{Services{}};
  // Must stay below world: members are built in declaration order, and this reference points at an
  // object that world owns.
  GameObject& object = world.CreateObject("panel");
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.1);
  }
};

TEST_F(TweenTest, ScalePlaysForwardAndReverseAndCallsDoneOnceAtTheEnd) {
  for (bool reverse : {false, true}) {
    World w{Services{}};
    GameObject& o = w.CreateObject("o");
    int done = 0;
    w.tweens().Scale(o, {1, 1, 1}, {3, 5, 1}, 1.0f, Ease::Linear, [&] { ++done; }, reverse);
    Vec3 start = reverse ? Vec3{3, 5, 1} : Vec3{1, 1, 1};
    Vec3 end = reverse ? Vec3{1, 1, 1} : Vec3{3, 5, 1};
    EXPECT_EQ(o.transform.localScale, start) << "set when the tween starts";
    for (int i = 0; i < 4; ++i) w.Step(0.1);
    // After 0.4 s, y has covered 1.6 of its range of 4: 1 + 1.6 going forward, 5 - 1.6 in reverse.
    EXPECT_NEAR(o.transform.localScale.y, reverse ? 3.4f : 2.6f, 1e-4);
    for (int i = 0; i < 7; ++i) w.Step(0.1);  // one more than 1 s: float time may fall just short
    EXPECT_NEAR(o.transform.localScale.x, end.x, 1e-5);
    EXPECT_NEAR(o.transform.localScale.y, end.y, 1e-5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.tweens().active(), 0u);
    // Steps on past the end, so a callback that fired again on a later frame would be counted.
    for (int i = 0; i < 5; ++i) w.Step(0.1);
    EXPECT_EQ(done, 1);
  }
}

TEST_F(TweenTest, AlphaDrivesTheCanvasGroupAlongTheCurve) {
  world.tweens().Alpha(object, 0, 1, 1.0f, Ease::OutBounce);
  auto* group = object.GetComponent<CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 0);
  Frames(5);
  EXPECT_NEAR(group->alpha, 0.765625f, 1e-4);
  Frames(6);
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(TweenTest, ReverseElasticRunsTheCurveBackwards) {
  std::vector<float> values;
  // The empty braces pass no done callback; the final true asks for reverse play.
  world.tweens().Play(object, 1.0f, Ease::OutElastic, [&](float v) { values.push_back(v); }, {}, true);
  Frames(12);
  ASSERT_GE(values.size(), 11u);
  EXPECT_EQ(world.tweens().active(), 0u);
  EXPECT_FLOAT_EQ(values.front(), 1.0f);
  // values[0] is the start value, so values[5] is the fifth frame, at half time. Reverse play runs
  // time backwards, giving Evaluate(0.5) = 1.015625; flipping the value instead would give
  // -0.015625.
  EXPECT_NEAR(values[5], 1.015625f, 1e-4);
  EXPECT_FLOAT_EQ(values.back(), 0.0f);
}

TEST_F(TweenTest, ATweenEndsWithItsOwnerWithoutCallingDone) {
  GameObject& other = world.CreateObject("other");
  int done = 0, applied = 0;
  world.tweens().Play(object, 1.0f, Ease::Linear, [&](float) { ++applied; }, [&] { ++done; });
  // Adds 10 rather than 1, so a total of 10 shows that this tween finished once and the destroyed
  // owner's never reported done.
  world.tweens().Scale(other, {1, 1, 1}, {2, 2, 2}, 1.0f, Ease::Linear, [&] { done += 10; });
  Frames(3);
  world.Destroy(&object);
  int appliedAtDestroy = applied;
  Frames(10);  // the owner is freed at the end of the first of these frames
  EXPECT_EQ(applied, appliedAtDestroy);
  EXPECT_EQ(done, 10);
  EXPECT_EQ(world.tweens().active(), 0u);
  EXPECT_NEAR(other.transform.localScale.x, 2.0f, 1e-5);
}

TEST_F(TweenTest, ADoneCallbackMayStartTheNextTween) {
  std::vector<float> second;
  world.tweens().Play(object, 0.2f, Ease::Linear, [](float) {}, [&] {
    // Starts a tween from inside the callback of another, so the service must accept new entries
    // while it is finishing old ones.
    world.tweens().Play(object, 0.2f, Ease::Linear, [&](float v) { second.push_back(v); });
  });
  Frames(5);
  // Start, middle and end of a 0.2 s tween; two frames for each tween leave the fifth to show that
  // nothing more is applied.
  EXPECT_EQ(second, (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

}  // namespace
}  // namespace pelluvia
