// The desktop audio back end: SDL's audio device fed by the game's own mixer (SoundMixer). Every
// clip is played on a voice of its own player, so two music players can sound at once for a
// cross-fade: short clips decoded whole once, long ones (music) streamed from their file as they
// play (MusicStream). Without an audio device it warns once and runs silent, answering as if it played.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Audio.h"
#include "platform/sdl/SoundMixer.h"

namespace pelluvia {

class SdlAudio : public IAudioService {
 public:
  explicit SdlAudio(std::filesystem::path assetRoot);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Safe on another thread than the players' (it only decodes).
  std::shared_ptr<const AudioClip> LoadClip(const std::string& resourcePath) override;
  std::unique_ptr<IAudioPlayer> CreatePlayer(AudioPlayerKind kind) override;
  bool silent() const { return !mixer_->opened; }

  // Shared with the players and clips, which may outlive the service: once it closes they go quiet.
  struct Mixer {
    bool opened = false;
    int reserved = 0;  // voices owned by players; the rest carry one-shots
    SoundMixer sound;
    Mixer();
  };

 private:
  std::filesystem::path assetRoot_;
  std::shared_ptr<Mixer> mixer_ = std::make_shared<Mixer>();
  SDL_AudioDeviceID device_ = 0;
  bool initedSubsystem_ = false;
};

}  // namespace pelluvia
