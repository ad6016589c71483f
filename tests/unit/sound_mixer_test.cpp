// The game's mixer, driven as the device's callback drives it: its sums clip instead of wrapping,
// volume scales, a looping clip goes round with no gap whatever the callback's piece, a fade
// reaches silence at its time, a play ends and frees what it held only on the game's side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/sdl/SoundMixer.h"

namespace pelluvia {
namespace {

std::shared_ptr<SoundSamples> Constant(int16_t left, int16_t right, size_t frames) {
  auto s = std::make_shared<SoundSamples>();
  for (size_t i = 0; i < frames; ++i) s->samples.insert(s->samples.end(), {left, right});
  return s;
}

std::vector<int16_t> Pull(SoundMixer& m, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 1234);  // the device's buffer holds old bytes
  m.Mix(out.data(), frames);
  return out;
}

TEST(SoundMixer, SumsClipScaleWithVolumeAndEnd) {
  struct Case {
    const char* what;
    int16_t a, b;      // two voices' constant left samples (right: the negative)
    float va, vb;      // their volumes
    int16_t expected;  // the left sample mixed
  } cases[] = {
      {"one voice at full volume passes through", 12345, 0, 1, 0, 12345},
      {"two at full volume add", 10000, 2000, 1, 1, 12000},
      {"two loud ones clip, not wrap", 30000, 30000, 1, 1, 32767},
      {"volume scales", 20000, 0, 0.5f, 0, 10000},
      {"volumes scale each voice", 20000, 8000, 0.25f, 0.5f, 9000},
      {"silent at volume 0", 20000, 20000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundMixer m(4);
    m.Play(0, Constant(c.a, static_cast<int16_t>(-c.a), 2000), false, c.va);
    m.Play(1, Constant(c.b, static_cast<int16_t>(-c.b), 2000), false, c.vb);
    const auto out = Pull(m, 1000);
    EXPECT_EQ(out[0], c.expected);
    EXPECT_EQ(out[1999], c.expected == 32767 ? -32768 : -c.expected) << "the right side, negative";
    EXPECT_TRUE(m.Playing(0) && m.Playing(1));
    const auto rest = Pull(m, 1500);
    EXPECT_EQ(rest[2 * 999], c.expected) << "the clips' last frame";
    EXPECT_TRUE(std::all_of(rest.begin() + 2000, rest.end(), [](int16_t v) { return v == 0; })) << "then silence";
    EXPECT_FALSE(m.Playing(0) || m.Playing(1)) << "a clip played once ends";
  }
}

TEST(SoundMixer, ALoopGoesRoundWithNoGapWhateverThePiece) {
  auto ramp = std::make_shared<SoundSamples>();
  for (int16_t i = 0; i < 777; ++i) ramp->samples.insert(ramp->samples.end(), {i, static_cast<int16_t>(-i)});
  SoundMixer m(2);
  m.Play(1, ramp, true, 1);
  size_t frame = 0;
  for (int piece : {1, 100, 512, 513, 1024, 2000, 3, 4096}) {
    const auto out = Pull(m, piece);
    for (int f = 0; f < piece; ++f, ++frame)
      ASSERT_EQ(out[2 * static_cast<size_t>(f)], static_cast<int16_t>(frame % 777)) << "frame " << frame;
  }
  EXPECT_TRUE(m.Playing(1));
  m.Stop(1);
  EXPECT_FALSE(m.Playing(1));
  const auto after = Pull(m, 600);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; })) << "stopped at once";
}

TEST(SoundMixer, AFadeReachesSilenceAtItsTime) {
  // As the music's fade out: a volume step each frame of a 60 Hz game for one second.
  SoundMixer m(2);
  m.Play(0, Constant(16000, 16000, 44100 * 3), false, 1);
  std::vector<int16_t> heard;
  for (int step = 1; step <= 60; ++step) {
    m.SetVolume(0, 1.0f - static_cast<float>(step) / 60);
    const auto out = Pull(m, 735);
    heard.insert(heard.end(), out.begin(), out.end());
  }
  const auto after = Pull(m, 4410);
  heard.insert(heard.end(), after.begin(), after.end());
  // Never louder than before, each frame within a ramp's step of the last: no clicks.
  for (size_t i = 2; i < heard.size(); i += 2) {
    ASSERT_LE(heard[i], heard[i - 2]) << "frame " << i / 2;
    ASSERT_LE(heard[i - 2] - heard[i], 2) << "frame " << i / 2;
  }
  EXPECT_GT(heard[2 * 43000], 0) << "still sounding just before its end";
  const size_t silentFrom = 59 * 735 + 512;  // the last step's piece ramps to it
  EXPECT_TRUE(std::all_of(heard.begin() + 2 * silentFrom, heard.end(), [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(m.Playing(0)) << "faded, not stopped: that is the player's call";
}

struct Counted : SoundStream {
  explicit Counted(int frames) : left(frames) {}
  int Read(int16_t* out, int frames) override {
    const int n = std::min(frames, left);
    std::fill(out, out + 2 * n, int16_t{500});
    left -= n;
    return n;
  }
  int left;
};

TEST(SoundMixer, AStreamEndsWhenItRunsOutAndWhatIsLetGoIsFreedOnTheGameSide) {
  SoundMixer m(2);
  auto stream = std::make_shared<Counted>(1500);
  std::weak_ptr<Counted> watch = stream;
  m.Play(0, std::move(stream), 1);
  auto out = Pull(m, 1024);
  EXPECT_EQ(out[2047], 500);
  EXPECT_TRUE(m.Playing(0));
  out = Pull(m, 1024);
  EXPECT_EQ(out[2 * 475], 500);
  EXPECT_EQ(out[2 * 476], 0) << "the stream's end";
  EXPECT_FALSE(m.Playing(0));

  auto clip = Constant(1, 1, 10);
  std::weak_ptr<SoundSamples> watchClip = clip;
  m.Play(0, std::move(clip), true, 1);
  EXPECT_TRUE(m.Playing(0));
  EXPECT_FALSE(watch.expired()) << "replaced, but the audio side may still be reading it";
  Pull(m, 64);
  EXPECT_FALSE(watch.expired()) << "the audio side never frees";
  m.Stop(0);
  EXPECT_TRUE(watch.expired()) << "freed by the next order once the audio side moved past it";
  EXPECT_FALSE(watchClip.expired());
  Pull(m, 64);
  m.Play(1, Constant(1, 1, 10), false, 1);
  EXPECT_TRUE(watchClip.expired());
}

}  // namespace
}  // namespace pelluvia
