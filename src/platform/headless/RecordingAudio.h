// The headless audio back end: clips are found on disk but never decoded, and every play, stop and
// volume change is recorded as a "bgm" or "se" event with the clip's "name" and the "volume".
#pragma once
#include <filesystem>
#include <string>

#include "platform/Audio.h"
#include "platform/Events.h"
#include "platform/Time.h"

namespace pelluvia {

class RecordingAudio : public IAudioService {
 public:
  RecordingAudio(IEventSink* events, std::filesystem::path assetRoot) : events_(events), assetRoot_(std::move(assetRoot)) {}
  // With game time, a clip played without looping stops playing at its end.
  void SetTime(const Time* time) { time_ = time; }

  std::shared_ptr<const AudioClip> LoadClip(const std::string& resourcePath) override;
  std::unique_ptr<IAudioPlayer> CreatePlayer(AudioPlayerKind kind) override;

  void Record(AudioPlayerKind kind, int player, const char* action, const std::string& name, float volume);
  double now() const { return time_ ? time_->time : 0.0; }
  bool hasTime() const { return time_ != nullptr; }

 private:
  IEventSink* events_;
  std::filesystem::path assetRoot_;
  const Time* time_ = nullptr;
  int players_ = 0;
};

// Seconds of audio in an Ogg Vorbis file, from its last granule position; 0 when unreadable.
double OggVorbisLength(const std::filesystem::path& file);

}  // namespace pelluvia
