// Audio playback: clips loaded by resource path ("Audio/BGM/name") from the asset folder, and
// players that hold a clip, a volume and a loop flag. The desktop back end plays through SDL audio
// and a mixer of its own (SdlAudio);
// the headless one records what was asked.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/Component.h"

namespace pelluvia {

// A loaded clip. Its name is the last part of the resource path it was loaded from.
class AudioClip {
 public:
  AudioClip(std::string name, double length) : name_(std::move(name)), length_(length) {}
  virtual ~AudioClip() = default;
  const std::string& name() const { return name_; }
  double length() const { return length_; }  // seconds; 0 when unknown

 private:
  std::string name_;
  double length_;
};

// Music players and effect players differ only in how a recording back end labels them.
enum class AudioPlayerKind { Music, Effect };

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;
  // Setting a clip stops what is playing; nullptr removes the clip.
  virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;
  virtual const std::shared_ptr<const AudioClip>& clip() const = 0;
  virtual void SetVolume(float volume) = 0;  // 0..1, applies at once to what is playing
  virtual float volume() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool loop() const = 0;
  // Plays the clip from its start (restarting it if playing); nothing without a clip.
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // Plays `clip` once at volume() * volumeScale, over whatever this player is already sounding.
  virtual void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) = 0;
  // True while the player's own clip plays (one-shots do not count).
  virtual bool isPlaying() const = 0;
};

class IAudioService {
 public:
  virtual ~IAudioService() = default;
  // The clip at a resource path such as "Audio/SE/shine3", or nullptr when there is none.
  virtual std::shared_ptr<const AudioClip> LoadClip(const std::string& resourcePath) = 0;
  virtual std::unique_ptr<IAudioPlayer> CreatePlayer(AudioPlayerKind kind) = 0;
};

// Marks the object that hears the scene. Only one enabled listener is needed.
class AudioListener : public Component {};

// The file of a resource path under the asset root: the path with ".ogg" or ".wav" added.
inline std::optional<std::filesystem::path> FindClipFile(const std::filesystem::path& assetRoot,
                                                         const std::string& resourcePath) {
  for (const char* ext : {".ogg", ".wav"}) {
    std::filesystem::path p = assetRoot / (resourcePath + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

inline std::string ClipNameOf(const std::string& resourcePath) {
  const auto slash = resourcePath.find_last_of('/');
  return slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
}

}  // namespace pelluvia
