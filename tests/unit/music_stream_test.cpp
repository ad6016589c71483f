// Music streamed from its file: the samples are the track's own, a looping stream goes round to
// its start without a gap, one that does not loop ends in silence, and a player's streamed music
// reaches the audio device as it does decoded whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/sdl/MusicStream.h"
#include "platform/sdl/SdlAudio.h"
#include "support/ScratchDir.h"

namespace pelluvia {
namespace {

const std::string kTrack = std::string(PELLUVIA_SOURCE_ASSET_DIR) + "/Audio/BGM/bgm_tide.ogg";

std::vector<int16_t> Pull(MusicStream& s, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  for (size_t at = 0; at < out.size(); at += 2048) {
    const size_t n = std::min<size_t>(2048, out.size() - at);
    s.Fill(reinterpret_cast<Uint8*>(out.data() + at), static_cast<int>(n * 2));
  }
  return out;
}

TEST(MusicStream, LoopsToItsStartOrEndsInSilence) {
  const double length = MusicStream::LengthOf(kTrack);
  ASSERT_GT(length, 60) << "the track is long enough to stream";
  EXPECT_EQ(MusicStream::LengthOf(std::string(PELLUVIA_SOURCE_ASSET_DIR) + "/Audio/BGM/none.ogg"), 0);
  const auto frames = static_cast<size_t>(length * 44100);

  auto once = MusicStream::Open(kTrack, 44100, AUDIO_S16SYS, 2, false);
  ASSERT_TRUE(once);
  const std::vector<int16_t> first = Pull(*once, 44100);
  EXPECT_GT(*std::max_element(first.begin(), first.end()), 1000) << "sound, not silence";
  Pull(*once, frames - 44100 - 4410);
  EXPECT_FALSE(once->ended());
  const std::vector<int16_t> after = Pull(*once, 44100);
  EXPECT_TRUE(once->ended());
  EXPECT_TRUE(std::all_of(after.end() - 44100, after.end(), [](int16_t v) { return v == 0; }));

  auto looping = MusicStream::Open(kTrack, 44100, AUDIO_S16SYS, 2, true);
  ASSERT_TRUE(looping);
  Pull(*looping, frames);
  const std::vector<int16_t> again = Pull(*looping, 44100);
  EXPECT_FALSE(looping->ended());
  EXPECT_EQ(again, first) << "round again from the start, sample for sample";
}

TEST(MusicStream, APlayersStreamedMusicReachesTheDevice) {
  testing::ScratchDir dir;
  const std::filesystem::path file = dir / "out.raw";
  // SDL's disk driver writes what the device would play; without a delay, as fast as it mixes.
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "disk", SDL_HINT_OVERRIDE);
  {
    SdlAudio audio(PELLUVIA_SOURCE_ASSET_DIR);
    ASSERT_FALSE(audio.silent());
    auto music = audio.CreatePlayer(AudioPlayerKind::Music);
    auto clip = audio.LoadClip("Audio/BGM/bgm_tide");
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 60);
    music->SetClip(clip);
    music->SetLoop(true);
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    for (int i = 0; i < 300 && std::filesystem::file_size(file) < 4000000; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    music->Stop();
    EXPECT_FALSE(music->isPlaying());
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  unsetenv("SDL_DISKAUDIODELAY");
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  // At full volume over silence the mixer passes the samples through: the track's own.
  auto expected = MusicStream::Open(kTrack, 44100, AUDIO_S16SYS, 2, true);
  const std::vector<int16_t> want = Pull(*expected, 44100);
  std::vector<int16_t> got(bytes.size() / 2);
  std::memcpy(got.data(), bytes.data(), got.size() * 2);
  // The device plays silence from its opening to the player's start: line the sound up first.
  size_t start = 0;
  while (start < got.size() && got[start] == 0) ++start;
  size_t lead = 0;
  while (lead < want.size() && want[lead] == 0) ++lead;
  ASSERT_GT(got.size() - start, want.size() / 2) << "half a second of the track reached the device";
  const size_t n = std::min(got.size() - start, want.size() - lead) / 2;
  EXPECT_TRUE(std::equal(got.begin() + static_cast<ptrdiff_t>(start), got.begin() + static_cast<ptrdiff_t>(start + n),
                         want.begin() + static_cast<ptrdiff_t>(lead)));
}

}  // namespace
}  // namespace pelluvia
