// The window's audio: the device opens and every clip decodes on a worker thread, so no frame
// waits for them (a music track takes a fifth of a second to decode; finding out that a machine
// has no device can take longer than showing the first frame). The game gets its clips and
// players at once; what it plays before the device or the clip is ready starts when both are.
// Everything but the opening and the decoding stays on the game thread.
// In the browser, with no threads, the device opens and one clip decodes a frame on the game thread.
#pragma once
#include <filesystem>
#include <memory>

#include "platform/Audio.h"

namespace pelluvia {

class BackgroundAudio : public IAudioService {
 public:
  explicit BackgroundAudio(std::filesystem::path assetRoot);
  ~BackgroundAudio() override;
  BackgroundAudio(const BackgroundAudio&) = delete;
  BackgroundAudio& operator=(const BackgroundAudio&) = delete;

  // Null when the resource has no file; otherwise a clip that decodes in the background.
  std::shared_ptr<const AudioClip> LoadClip(const std::string& resourcePath) override;
  std::unique_ptr<IAudioPlayer> CreatePlayer(AudioPlayerKind kind) override;

  // Once a frame on the game thread. The first call starts the device's opening (call it after
  // the first frame is on screen); later ones hand the opened device and decoded clips to the
  // players and start what they were asked to play.
  void Poll();
  // True once the worker has finished opening and decoded every clip asked for so far.
  bool idle() const;

  struct Hub;

 private:
  std::shared_ptr<Hub> hub_;
};

}  // namespace pelluvia
