/*
 * Turns playback calls into events instead of sound. CreatePlayer hands out players that keep a
 * reference to the service and report to its Record, which passes each change to the event sink.
 * LoadClip gives a clip its length from the Ogg file's first and last pages, and a player later
 * compares that length with the service's clock to tell whether it is still playing.
 */
#include "platform/headless/RecordingAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace pelluvia {
namespace {

// Starts at the last byte, so that byte ends up highest: 44 AC 00 00 gives 0xAC44, or 44100. More
// than 8 bytes would overflow the result.
uint64_t ReadLe(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

class RecordingPlayer : public IAudioPlayer {
 public:
  RecordingPlayer(RecordingAudio& audio, AudioPlayerKind kind, int id) : audio_(audio), kind_(kind), id_(id) {}

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    // Stops before the swap, so the "stop" event still carries the old clip's name.
    Stop();
    clip_ = std::move(clip);
  }
  const std::shared_ptr<const AudioClip>& clip() const override { return clip_; }
  void SetVolume(float v) override {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == volume_) return;
    volume_ = v;
    // isPlaying() is false without a clip, so clip_ is not null here.
    if (isPlaying()) audio_.Record(kind_, id_, "volume", clip_->name(), volume_);
  }
  float volume() const override { return volume_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool loop() const override { return loop_; }
  void Play() override {
    if (!clip_) return;
    playing_ = true;
    startedAt_ = audio_.now();
    audio_.Record(kind_, id_, "play", clip_->name(), volume_);
  }
  void Stop() override {
    // A clip that has already run out by the clock gives no "stop" event.
    if (isPlaying()) audio_.Record(kind_, id_, "stop", clip_->name(), volume_);
    playing_ = false;
  }
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) override {
    if (clip) audio_.Record(kind_, id_, "play_once", clip->name(), volume_ * volumeScale);
  }
  bool isPlaying() const override {
    if (!playing_ || !clip_) return false;
    // Without a clock or a known length there is no end to compute, so the clip counts as playing
    // until Stop().
    if (loop_ || !audio_.hasTime() || clip_->length() <= 0) return true;
    // Started at 10.0 with a length of 2.5, it plays at 12.4 and no longer at 12.5.
    return audio_.now() - startedAt_ < clip_->length();
  }

 private:
  // The service must outlive its players.
  RecordingAudio& audio_;
  AudioPlayerKind kind_;
  int id_;
  std::shared_ptr<const AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool playing_ = false;
  double startedAt_ = 0;
};

}  // namespace

double OggVorbisLength(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The first page carries the identification header: "\x01vorbis", version, channels, rate.
  constexpr size_t kIdent = 28;
  // A 27-byte page header and one segment-table byte come before the packet; its rate sits 12
  // bytes in, after the type, "vorbis", the version and the channel count.
  unsigned char head[kIdent + 16];
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::string(head + kIdent + 1, head + kIdent + 7) != "vorbis")
    return 0;
  const uint64_t rate = ReadLe(&head[kIdent + 12], 4);
  // The last page starts within its maximum size (27 + 255 + 255 * 255 bytes) of the end.
  constexpr std::streamoff kTail = 65307;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff from = std::max<std::streamoff>(0, size - kTail);
  in.seekg(from);
  std::vector<unsigned char> bytes(static_cast<size_t>(size - from));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) || bytes.size() < 14)
    return 0;
  // Searches backwards to meet the last page first. A granule of 441000 at 44100 Hz gives 10
  // seconds.
  for (size_t i = bytes.size() - 14; i-- > 0;) {
    if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S') {
      const uint64_t granule = ReadLe(&bytes[i + 6], 8);
      return rate ? static_cast<double>(granule) / static_cast<double>(rate) : 0.0;
    }
  }
  return 0;
}

std::shared_ptr<const AudioClip> RecordingAudio::LoadClip(const std::string& resourcePath) {
  if (assetRoot_.empty()) return nullptr;  // no asset folder: nothing to find
  const auto file = FindClipFile(assetRoot_, resourcePath);
  if (!file) return nullptr;
  const double length = file->extension() == ".ogg" ? OggVorbisLength(*file) : 0.0;
  return std::make_shared<AudioClip>(ClipNameOf(resourcePath), length);
}

std::unique_ptr<IAudioPlayer> RecordingAudio::CreatePlayer(AudioPlayerKind kind) {
  return std::make_unique<RecordingPlayer>(*this, kind, players_++);
}

void RecordingAudio::Record(AudioPlayerKind kind, int player, const char* action, const std::string& name,
                            float volume) {
  if (!events_) return;
  // Volumes to three places, so the lines stay short and stable.
  const double rounded = std::round(static_cast<double>(volume) * 1000.0) / 1000.0;
  events_->Emit(kind == AudioPlayerKind::Music ? "bgm" : "se",
                {{"action", action}, {"name", name}, {"volume", rounded}, {"player", player}});
}

}  // namespace pelluvia
