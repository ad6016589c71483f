// Opens the audio device on the first sound the game asks for, not at start: finding out that a
// machine has no device (or waking the sound server) takes longer than showing the first frame.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/Audio.h"
#include "platform/sdl/SdlAudio.h"

namespace pelluvia {

class LazyAudio : public IAudioService {
 public:
  explicit LazyAudio(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {}
  std::shared_ptr<const AudioClip> LoadClip(const std::string& resourcePath) override {
    return Open().LoadClip(resourcePath);
  }
  std::unique_ptr<IAudioPlayer> CreatePlayer(AudioPlayerKind kind) override { return Open().CreatePlayer(kind); }

 private:
  SdlAudio& Open() {
    if (!audio_) audio_ = std::make_unique<SdlAudio>(assetRoot_);
    return *audio_;
  }
  std::filesystem::path assetRoot_;
  std::unique_ptr<SdlAudio> audio_;
};

}  // namespace pelluvia
