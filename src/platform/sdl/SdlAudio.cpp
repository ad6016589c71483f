#include "platform/sdl/SdlAudio.h"

#include "platform/sdl/MixerLibrary.h"
#include "platform/sdl/MusicStream.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace pelluvia {
namespace {

constexpr int kChannels = 16;
constexpr int kRate = 44100;
// Clips longer than this play streamed from their file; shorter ones are decoded whole.
constexpr double kStreamedSeconds = 10;

int MixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

using Mixer = SdlAudio::Mixer;

// Set once the library is loaded; every call below runs only with the mixer open.
const MixerApi* mix = nullptr;

// The first channel not owned by a player that is free, or -1.
int FreeSharedChannel(const Mixer& mixer) {
  if (!mixer.opened) return -1;
  for (int c = mixer.reserved; c < kChannels; ++c)
    if (mix->Playing(c) == 0) return c;
  return -1;
}

class SdlClip : public AudioClip {
 public:
  SdlClip(std::string name, Mix_Chunk* chunk, double length, std::shared_ptr<Mixer> mixer, std::string streamed = {})
      : AudioClip(std::move(name), length), chunk_(chunk), mixer_(std::move(mixer)), streamed_(std::move(streamed)) {}
  ~SdlClip() override {
    if (chunk_) mix->FreeChunk(chunk_);
  }
  // Null when running silent or after the mixer closed, or for a streamed clip.
  Mix_Chunk* chunk() const { return mixer_->opened ? chunk_ : nullptr; }
  // The file a long clip plays streamed from; empty for a decoded one.
  const std::string& streamed() const { return streamed_; }

 private:
  Mix_Chunk* chunk_;
  std::shared_ptr<Mixer> mixer_;
  std::string streamed_;
};

Mix_Chunk* ChunkOf(const std::shared_ptr<const AudioClip>& clip) {
  auto* c = dynamic_cast<const SdlClip*>(clip.get());
  return c ? c->chunk() : nullptr;
}

const std::string* StreamedFileOf(const std::shared_ptr<const AudioClip>& clip) {
  auto* c = dynamic_cast<const SdlClip*>(clip.get());
  return c && !c->streamed().empty() ? &c->streamed() : nullptr;
}

// A streamed clip plays as a silent chunk looping on the player's channel, each piece of it
// written over with the stream's next samples before the channel's volume is applied.
Uint8 kSilence[4096] = {};
Mix_Chunk* SilentChunk() {
  static Mix_Chunk* chunk = mix->QuickLoad_RAW(kSilence, sizeof kSilence);
  return chunk;
}
void FillFromStream(int, void* buffer, int bytes, void* stream) {
  static_cast<MusicStream*>(stream)->Fill(static_cast<Uint8*>(buffer), bytes);
}

class SdlPlayer : public IAudioPlayer {
 public:
  SdlPlayer(std::shared_ptr<Mixer> mixer, int channel) : mixer_(std::move(mixer)), channel_(channel) {}
  ~SdlPlayer() override { Stop(); }

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    Stop();
    clip_ = std::move(clip);
  }
  const std::shared_ptr<const AudioClip>& clip() const override { return clip_; }
  void SetVolume(float v) override {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (live()) mix->Volume(channel_, MixVolume(volume_));
  }
  float volume() const override { return volume_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool loop() const override { return loop_; }

  void Play() override {
    Stop();
    if (!clip_) return;
    silentPlaying_ = true;
    if (!live()) return;
    if (const std::string* file = StreamedFileOf(clip_)) return PlayStreamed(*file);
    Mix_Chunk* chunk = ChunkOf(clip_);
    if (!chunk) return;
    mix->Volume(channel_, MixVolume(volume_));
    mix->PlayChannelTimed(channel_, chunk, loop_ ? -1 : 0, -1);
  }
  void Stop() override {
    silentPlaying_ = false;
    if (live()) mix->HaltChannel(channel_);  // under the audio lock: the stream is not being read after it
    stream_.reset();
  }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) override {
    Mix_Chunk* chunk = ChunkOf(clip);
    const int channel = FreeSharedChannel(*mixer_);
    if (!chunk || channel < 0) return;
    // The volume is set before the start so the first samples already have it.
    mix->Volume(channel, MixVolume(volume_ * volumeScale));
    mix->PlayChannelTimed(channel, chunk, 0, -1);
  }
  bool isPlaying() const override {
    if (!live()) return silentPlaying_ && clip_ && loop_;
    return mix->Playing(channel_) != 0 && !(stream_ && stream_->ended());
  }

 private:
  bool live() const { return channel_ >= 0 && mixer_->opened; }
  void PlayStreamed(const std::string& file) {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    mix->QuerySpec(&rate, &format, &channels);
    stream_ = MusicStream::Open(file, rate, format, channels, loop_);
    Mix_Chunk* silence = SilentChunk();
    if (!stream_ || !silence) {
      stream_.reset();
      return;
    }
    mix->Volume(channel_, MixVolume(volume_));
    // Starting a channel drops its effects, so the stream is hooked on after.
    if (mix->PlayChannelTimed(channel_, silence, -1, -1) < 0 ||
        mix->RegisterEffect(channel_, FillFromStream, nullptr, stream_.get()) == 0) {
      mix->HaltChannel(channel_);
      stream_.reset();
    }
  }

  std::shared_ptr<Mixer> mixer_;
  int channel_;
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool silentPlaying_ = false;
  std::unique_ptr<MusicStream> stream_;  // while a streamed clip plays
};

}  // namespace

SdlAudio::SdlAudio(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {
  if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      spdlog::warn("audio: no audio device ({}); running silent", SDL_GetError());
      return;
    }
    initedSubsystem_ = true;
  }
  mix = LoadMixer();
  if (!mix) return;
  mix->Init(MIX_INIT_OGG);
  if (mix->OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    spdlog::warn("audio: no audio device ({}); running silent", SDL_GetError());
    return;
  }
  mixer_->opened = true;
  mix->AllocateChannels(kChannels);
}

SdlAudio::~SdlAudio() {
  if (mixer_->opened) {
    mix->HaltChannel(-1);
    mix->CloseAudio();
    mixer_->opened = false;
  }
  if (mix) mix->Quit();
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const AudioClip> SdlAudio::LoadClip(const std::string& resourcePath) {
  const auto file = FindClipFile(assetRoot_, resourcePath);
  if (!file) return nullptr;
  if (!mixer_->opened) return std::make_shared<SdlClip>(ClipNameOf(resourcePath), nullptr, 0.0, mixer_);
  if (const double length = MusicStream::LengthOf(file->string()); length > kStreamedSeconds)
    return std::make_shared<SdlClip>(ClipNameOf(resourcePath), nullptr, length, mixer_, file->string());
  Mix_Chunk* chunk = mix->LoadWAV_RW(SDL_RWFromFile(file->c_str(), "rb"), 1);
  if (!chunk) {
    spdlog::warn("audio: cannot decode {}: {}", file->string(), SDL_GetError());
    return nullptr;
  }
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mix->QuerySpec(&rate, &format, &channels);
  const double frameBytes = (SDL_AUDIO_BITSIZE(format) / 8.0) * channels;
  const double length = rate > 0 ? chunk->alen / frameBytes / rate : 0.0;
  return std::make_shared<SdlClip>(ClipNameOf(resourcePath), chunk, length, mixer_);
}

std::unique_ptr<IAudioPlayer> SdlAudio::CreatePlayer(AudioPlayerKind /*kind*/) {
  int channel = -1;
  if (mixer_->opened && mixer_->reserved < kChannels - 1) {
    channel = mixer_->reserved++;
    mix->ReserveChannels(mixer_->reserved);
  }
  return std::make_unique<SdlPlayer>(mixer_, channel);
}

}  // namespace pelluvia
