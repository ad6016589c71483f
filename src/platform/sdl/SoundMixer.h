// The game's own mixer: a fixed set of voices, each playing decoded samples or a stream, summed
// with each voice's volume into 16-bit stereo at kRate and clipped. The game thread hands play and
// stop orders over under a mutex held only to swap a list; volumes and "has it ended" travel as
// atomics. The audio thread never allocates or frees: what a voice lets go of is freed on the game
// thread once the audio thread has taken the order that replaced it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pelluvia {

// A clip decoded whole, interleaved stereo at the mixer's rate.
struct SoundSamples {
  std::vector<int16_t> samples;
  size_t frames() const { return samples.size() / 2; }
};

// A sound decoded as it plays (music). Once handed to the mixer it is read on the audio thread only.
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Writes up to `frames` stereo frames; fewer only once the sound has ended.
  virtual int Read(int16_t* out, int frames) = 0;
};

class SoundMixer {
 public:
  static constexpr int kRate = 44100;

  explicit SoundMixer(int voices);
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Game thread. A play replaces what the voice was playing and starts at `volume`.
  void Play(int voice, std::shared_ptr<const SoundSamples> samples, bool loop, float volume);
  void Play(int voice, std::shared_ptr<SoundStream> stream, float volume);
  void Stop(int voice);
  // Reached within the next piece mixed, ramped across it so a fade has no steps.
  void SetVolume(int voice, float volume);
  bool Playing(int voice) const;
  // Game thread, once the audio thread has stopped for good: lets go of every sound at once.
  void Release();
  int voices() const { return static_cast<int>(playSeq_.size()); }

  // Audio thread: the next `frames` stereo frames.
  void Mix(int16_t* out, int frames);

 private:
  struct Order {
    int voice;
    uint64_t seq;
    const SoundSamples* samples;  // null with stream null: stop
    SoundStream* stream;
    bool loop;
  };
  struct Voice {  // audio thread only
    const SoundSamples* samples = nullptr;
    SoundStream* stream = nullptr;
    size_t at = 0;
    bool loop = false;
    uint64_t seq = 0;
    float gain = 0;
  };
  void Post(int voice, std::shared_ptr<const void> keep, const SoundSamples* samples, SoundStream* stream, bool loop,
            float volume);
  void TakeOrders();
  void MixVoice(Voice& v, int index, float* sum, int frames);

  // Game thread.
  uint64_t nextSeq_ = 0;
  std::vector<uint64_t> playSeq_;                 // the voice's last play, 0 once stopped
  std::vector<std::shared_ptr<const void>> held_;  // what each voice was last given
  struct Retired {
    uint64_t seq;  // freed once the audio thread has taken this order
    std::shared_ptr<const void> what;
  };
  std::vector<Retired> retired_;

  std::mutex mutex_;
  std::vector<Order> posted_;  // under mutex_

  std::unique_ptr<std::atomic<float>[]> volume_;
  std::unique_ptr<std::atomic<uint64_t>[]> ended_;  // the seq of the play that has ended
  std::atomic<uint64_t> taken_{0};                  // the last order the audio thread took

  // Audio thread.
  std::vector<Order> taking_;
  std::vector<Voice> voice_;
  std::vector<float> sum_;
  std::vector<int16_t> piece_;
};

}  // namespace pelluvia
