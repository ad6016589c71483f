// Ten seconds of the game's music with an effect over it, rendered through the mixer into a WAV
// as the device would play it, then read back: alone at full volume each sound is its decoded
// file sample for sample, and together they are the clipped sum.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sdl/ClipDecoder.h"
#include "platform/sdl/MusicStream.h"
#include "platform/sdl/SoundMixer.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

const std::string kAssets = PELLUVIA_SOURCE_ASSET_DIR;
constexpr int kRate = SoundMixer::kRate;

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = kRate, uint8_t channels = 2) {
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  const auto frameBytes = static_cast<uint8_t>(2 * channels);
  auto le32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; };
  std::vector<uint8_t> head;
  auto put = [&](const std::vector<uint8_t>& b) { head.insert(head.end(), b.begin(), b.end()); };
  put({'R', 'I', 'F', 'F'}), put(le32(36 + bytes)), put({'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}), put(le32(16));
  put({1, 0, channels, 0}), put(le32(rate)), put(le32(rate * frameBytes)), put({frameBytes, 0, 16, 0}), put({'d', 'a', 't', 'a'}), put(le32(bytes));
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(head.data(), 1, head.size(), f);
  std::fwrite(samples.data(), 2, samples.size(), f);  // little-endian on every machine we build for
  std::fclose(f);
}

std::vector<int16_t> ReadWav(const std::string& path) {
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV(path.c_str(), &spec, &data, &bytes)) return {};
  EXPECT_EQ(spec.freq, kRate);
  EXPECT_EQ(spec.channels, 2);
  EXPECT_EQ(spec.format, AUDIO_S16LSB);
  std::vector<int16_t> out(bytes / 2);
  std::memcpy(out.data(), data, out.size() * 2);
  SDL_FreeWAV(data);
  return out;
}

std::vector<int16_t> Decoded(const std::string& track, size_t frames) {
  auto s = MusicStream::Open(track, kRate, AUDIO_S16SYS, 2, false);
  std::vector<int16_t> out(frames * 2);
  if (s) s->Fill(reinterpret_cast<Uint8*>(out.data()), static_cast<int>(out.size() * 2));
  return out;
}

TEST(MixRender, TenSecondsOfMusicAndAnEffectAreTheirFilesSamples) {
  const std::string track = kAssets + "/Audio/BGM/bgm_drift.ogg";
  const size_t frames = 10 * kRate, effectAt = 2 * kRate, musicFrom = 6 * kRate;
  auto effect = DecodeClip(kAssets + "/Audio/SE/shine3.ogg");
  ASSERT_TRUE(effect);
  ASSERT_GT(effect->frames(), size_t{kRate / 2});
  ASSERT_LT(effectAt + effect->frames(), musicFrom);
  EXPECT_EQ(effect->samples, Decoded(kAssets + "/Audio/SE/shine3.ogg", effect->frames())) << "decoded whole as streamed";

  // The effect alone from 2 s, the music from 6 s, then both (the effect again at 8 s), pulled
  // in the device's pieces.
  SoundMixer mixer(4);
  std::vector<int16_t> rendered(frames * 2);
  size_t at = 0;
  for (size_t until : {effectAt, musicFrom, size_t{8} * kRate, frames}) {
    for (; at < until; at += 1024) mixer.Mix(rendered.data() + 2 * at, static_cast<int>(std::min<size_t>(1024, until - at)));
    at = until;
    if (until == effectAt || until == 8 * kRate) mixer.Play(3, effect, false, 1);
    if (until == musicFrom)
      mixer.Play(0, std::shared_ptr<SoundStream>(MusicStream::Open(track, kRate, AUDIO_S16SYS, 2, true)), 1);
  }
  testing::ScratchDir dir;
  WriteWav(dir / "mix.wav", rendered);
  const std::vector<int16_t> heard = ReadWav(dir / "mix.wav");
  ASSERT_EQ(heard.size(), rendered.size());

  const std::vector<int16_t> music = Decoded(track, frames - musicFrom);
  size_t mismatches = 0, clipped = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    const size_t f = i / 2;
    int want = 0;
    if (f >= musicFrom) want += music[i - 2 * musicFrom];
    for (size_t start : {effectAt, size_t{8} * kRate})
      if (f >= start && f < start + effect->frames()) want += effect->samples[i - 2 * start];
    clipped += want != std::clamp(want, -32768, 32767);
    mismatches += heard[i] != std::clamp(want, -32768, 32767);
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(*std::max_element(heard.begin() + 2 * musicFrom, heard.end()), 1000) << "the music is heard";
  std::printf("rendered %zu frames; %zu samples clipped\n", frames, clipped);
}

// A clip at another rate and with one channel is made the mixer's form as it is decoded: as long,
// at the same pitch, on both sides.
TEST(MixRender, AClipAtAnotherRateIsResampledToTheMixers) {
  std::vector<int16_t> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 441 * i / 22050.0));
  testing::ScratchDir dir;
  WriteWav(dir / "tone.wav", tone, 22050, 1);
  auto clip = DecodeClip(dir / "tone.wav");
  ASSERT_TRUE(clip);
  EXPECT_NEAR(static_cast<double>(clip->frames()), kRate, 64) << "one second";
  int crossings = 0, peak = 0;
  for (size_t f = 1; f < clip->frames(); ++f) {
    crossings += (clip->samples[2 * f - 2] < 0) != (clip->samples[2 * f] < 0);
    peak = std::max(peak, std::abs(static_cast<int>(clip->samples[2 * f])));
    ASSERT_EQ(clip->samples[2 * f], clip->samples[2 * f + 1]) << "the one channel on both sides";
  }
  EXPECT_NEAR(crossings, 2 * 441, 3) << "the same pitch";
  EXPECT_NEAR(peak, 10000, 500);
}

}  // namespace
}  // namespace pelluvia
