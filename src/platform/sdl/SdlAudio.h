// The desktop audio back end over SDL_mixer. Every clip, music included, is decoded into a chunk
// and played on a channel of its own player, so two music players can sound at once for a
// cross-fade. Without an audio device it warns once and runs silent, answering as if it played.
#pragma once
#include <filesystem>
#include <string>

#include "platform/Audio.h"

namespace pelluvia {

class SdlAudio : public IAudioService {
 public:
  explicit SdlAudio(std::filesystem::path assetRoot);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  std::shared_ptr<const AudioClip> LoadClip(const std::string& resourcePath) override;
  std::unique_ptr<IAudioPlayer> CreatePlayer(AudioPlayerKind kind) override;
  bool silent() const { return !opened_; }

  // Used by the players: the first unreserved channel that is free, or -1.
  int FreeSharedChannel() const;

 private:
  std::filesystem::path assetRoot_;
  bool opened_ = false;
  bool initedSubsystem_ = false;
  int reserved_ = 0;
};

}  // namespace pelluvia
