/*
 * Opens the SDL audio device, gives players mixer voices and turns sound files into clips. One
 * Mixer is shared by the service, its players and its clips, and its `opened` flag decides whether
 * they use the sound at all. LoadClip picks a clip's form by length, Play hands that form to the
 * player's own voice, and SDL's callback pulls the mix on its own thread. Voices below `reserved`
 * belong to players; the others carry one-shots.
 */
#include "platform/sdl/SdlAudio.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/sdl/ClipDecoder.h"
#include "platform/sdl/MusicStream.h"

namespace pelluvia {
namespace {

constexpr int kVoices = 16;
// Clips longer than this play streamed from their file; shorter ones are decoded whole.
constexpr double kStreamedSeconds = 10;

using Mixer = SdlAudio::Mixer;

// The first voice not owned by a player that is free, or -1.
int FreeSharedVoice(const Mixer& mixer) {
  if (!mixer.opened) return -1;
  // With 3 voices reserved the search runs over 3 to 15, so a one-shot does not cut into a
  // player's own voice.
  for (int v = mixer.reserved; v < kVoices; ++v)
    if (!mixer.sound.Playing(v)) return v;
  return -1;
}

class SdlClip : public AudioClip {
 public:
  SdlClip(std::string name, std::shared_ptr<const SoundSamples> samples, double length, std::shared_ptr<Mixer> mixer,
          std::string streamed = {})
      : AudioClip(std::move(name), length),
        samples_(std::move(samples)),
        mixer_(std::move(mixer)),
        streamed_(std::move(streamed)) {}
  // Null when running silent or after the mixer closed, or for a streamed clip.
  std::shared_ptr<const SoundSamples> samples() const { return mixer_->opened ? samples_ : nullptr; }
  // The file a long clip plays streamed from; empty for a decoded one.
  const std::string& streamed() const { return streamed_; }

 private:
  std::shared_ptr<const SoundSamples> samples_;
  std::shared_ptr<Mixer> mixer_;
  std::string streamed_;
};

std::shared_ptr<const SoundSamples> SamplesOf(const std::shared_ptr<const AudioClip>& clip) {
  auto* c = dynamic_cast<const SdlClip*>(clip.get());
  return c ? c->samples() : nullptr;
}

const std::string* StreamedFileOf(const std::shared_ptr<const AudioClip>& clip) {
  auto* c = dynamic_cast<const SdlClip*>(clip.get());
  return c && !c->streamed().empty() ? &c->streamed() : nullptr;
}

void FillDevice(void* mixer, Uint8* out, int bytes) {
  // A frame is two 16-bit samples, 4 bytes: a 4096-byte buffer asks for 1024 frames.
  static_cast<SoundMixer*>(mixer)->Mix(reinterpret_cast<int16_t*>(out), bytes / 4);
}

class SdlPlayer : public IAudioPlayer {
 public:
  SdlPlayer(std::shared_ptr<Mixer> mixer, int voice) : mixer_(std::move(mixer)), voice_(voice) {}
  ~SdlPlayer() override { Stop(); }

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    Stop();
    clip_ = std::move(clip);
  }
  const std::shared_ptr<const AudioClip>& clip() const override { return clip_; }
  void SetVolume(float v) override {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (live()) mixer_->sound.SetVolume(voice_, volume_);
  }
  float volume() const override { return volume_; }
  // Play reads it at the start, so a change does not reach a sound already under way on the voice.
  void SetLoop(bool loop) override { loop_ = loop; }
  bool loop() const override { return loop_; }

  void Play() override {
    // Stop clears silentPlaying_, so it has to come before the flag is set below. It also leaves
    // the voice quiet when there is no clip or its stream does not open.
    Stop();
    if (!clip_) return;
    silentPlaying_ = true;
    if (!live()) return;
    if (const std::string* file = StreamedFileOf(clip_)) {
      // Opened here, read on the audio thread from then on.
      std::shared_ptr<SoundStream> stream = MusicStream::Open(*file, SoundMixer::kRate, AUDIO_S16SYS, 2, loop_);
      if (stream) mixer_->sound.Play(voice_, std::move(stream), volume_);
      return;
    }
    if (auto samples = SamplesOf(clip_)) mixer_->sound.Play(voice_, std::move(samples), loop_, volume_);
  }
  void Stop() override {
    silentPlaying_ = false;
    if (live()) mixer_->sound.Stop(voice_);
  }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) override {
    auto samples = SamplesOf(clip);
    const int voice = FreeSharedVoice(*mixer_);
    // With every shared voice busy the one-shot is dropped rather than cutting another off. A
    // streamed clip has no samples and is dropped too.
    if (!samples || voice < 0) return;
    // The mixer clamps the product to 0..1: volume 0.8 at scale 1.5 gives 1.0, not 1.2. It is
    // fixed here, as SetVolume reaches only the player's own voice.
    mixer_->sound.Play(voice, std::move(samples), false, volume_ * volumeScale);
  }
  bool isPlaying() const override {
    // Without a live voice nothing marks an end, so a looped clip counts as playing until Stop and
    // an unlooped one as over at once.
    if (!live()) return silentPlaying_ && clip_ && loop_;
    return mixer_->sound.Playing(voice_);
  }

 private:
  bool live() const { return voice_ >= 0 && mixer_->opened; }

  std::shared_ptr<Mixer> mixer_;
  int voice_;
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool silentPlaying_ = false;
};

}  // namespace

SdlAudio::Mixer::Mixer() : sound(kVoices) {}

SdlAudio::SdlAudio(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {
  if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      spdlog::warn("audio: no audio device ({}); running silent", SDL_GetError());
      return;
    }
    initedSubsystem_ = true;
  }
  // The mixer's own form; SDL converts to the device's if it differs.
  SDL_AudioSpec want{};
  want.freq = SoundMixer::kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = FillDevice;
  want.userdata = &mixer_->sound;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    spdlog::warn("audio: no audio device ({}); running silent", SDL_GetError());
    return;
  }
  // SDL opens the device paused, so the flag is set before the first callback can run.
  mixer_->opened = true;
  SDL_PauseAudioDevice(device_, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  spdlog::info("audio: device open, {} Hz stereo ({} driver)", SoundMixer::kRate, driver ? driver : "no");
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    // The flag goes down first so that players and clips leave the mixer alone; Release has to
    // wait until the callback is over.
    mixer_->opened = false;
    SDL_CloseAudioDevice(device_);  // waits for the callback: nothing mixes after this
    mixer_->sound.Release();
  }
  if (initedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const AudioClip> SdlAudio::LoadClip(const std::string& resourcePath) {
  const auto file = FindClipFile(assetRoot_, resourcePath);
  if (!file) return nullptr;
  if (!mixer_->opened) return std::make_shared<SdlClip>(ClipNameOf(resourcePath), nullptr, 0.0, mixer_);
  if (const double length = MusicStream::LengthOf(file->string()); length > kStreamedSeconds)
    return std::make_shared<SdlClip>(ClipNameOf(resourcePath), nullptr, length, mixer_, file->string());
  auto samples = DecodeClip(*file);
  if (!samples) return nullptr;
  // Worked out before samples is moved into the clip below. 88200 frames give 2 seconds.
  const double length = static_cast<double>(samples->frames()) / SoundMixer::kRate;
  return std::make_shared<SdlClip>(ClipNameOf(resourcePath), std::move(samples), length, mixer_);
}

std::unique_ptr<IAudioPlayer> SdlAudio::CreatePlayer(AudioPlayerKind /*kind*/) {
  int voice = -1;
  // At least one voice stays for one-shots: players get 0 to 14, and the next one gets -1 and runs
  // silent.
  if (mixer_->opened && mixer_->reserved < kVoices - 1) voice = mixer_->reserved++;
  return std::make_unique<SdlPlayer>(mixer_, voice);
}

}  // namespace pelluvia
