/*
 * Carries sounds from the game thread to the audio thread and mixes them. Post numbers each order,
 * keeps the sound's ownership in held_ and queues raw pointers; Mix first takes the queue into its
 * voices, then sums them piece by piece. The order numbers tie the two sides together: taken_
 * tells Post which replaced sounds can be let go, and ended_ tells Playing which play has run out.
 */
#include "platform/sdl/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace pelluvia {

namespace {
// Frames mixed at a time: the sum and a stream's piece are this long, and a volume change ramps
// across one piece (12 ms).
constexpr int kPiece = 512;
// Orders room enough for a burst between two pieces without the game thread growing the list.
constexpr size_t kOrders = 64;
}  // namespace

SoundMixer::SoundMixer(int voices)
    : playSeq_(static_cast<size_t>(voices), 0),
      held_(static_cast<size_t>(voices)),
      volume_(std::make_unique<std::atomic<float>[]>(static_cast<size_t>(voices))),
      ended_(std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(voices))),
      voice_(static_cast<size_t>(voices)),
      sum_(kPiece * 2),
      piece_(kPiece * 2) {
  posted_.reserve(kOrders);
  taking_.reserve(kOrders);
}

void SoundMixer::Play(int voice, std::shared_ptr<const SoundSamples> samples, bool loop, float volume) {
  // Read before the move, which leaves samples empty.
  const SoundSamples* raw = samples.get();
  Post(voice, std::move(samples), raw, nullptr, loop, volume);
}

void SoundMixer::Play(int voice, std::shared_ptr<SoundStream> stream, float volume) {
  SoundStream* raw = stream.get();
  Post(voice, std::move(stream), nullptr, raw, false, volume);
}

void SoundMixer::Stop(int voice) {
  if (playSeq_[static_cast<size_t>(voice)] == 0 && !held_[static_cast<size_t>(voice)]) return;
  // Passing the current volume back leaves it unchanged, as Post sets it each time.
  Post(voice, nullptr, nullptr, nullptr, false, volume_[voice].load(std::memory_order_relaxed));
}

void SoundMixer::Release() {
  for (Voice& v : voice_) v = Voice{};
  posted_.clear();
  retired_.clear();
  for (auto& h : held_) h.reset();
  std::fill(playSeq_.begin(), playSeq_.end(), 0);
}

void SoundMixer::SetVolume(int voice, float volume) {
  volume_[voice].store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

bool SoundMixer::Playing(int voice) const {
  const uint64_t seq = playSeq_[static_cast<size_t>(voice)];
  // Comparing numbers keeps an old end from hiding a new play: with play 5 ended and play 7
  // posted, 5 is not 7, so the voice counts as playing even before the order is taken.
  return seq != 0 && ended_[voice].load(std::memory_order_acquire) != seq;
}

void SoundMixer::Post(int voice, std::shared_ptr<const void> keep, const SoundSamples* samples, SoundStream* stream,
                      bool loop, float volume) {
  const auto v = static_cast<size_t>(voice);
  SetVolume(voice, volume);
  const uint64_t seq = ++nextSeq_;
  // What the audio thread has moved past is no longer read there.
  const uint64_t taken = taken_.load(std::memory_order_acquire);
  std::erase_if(retired_, [taken](const Retired& r) { return r.seq <= taken; });
  // The old sound waits under the new order's number: replaced by order 9, it is kept until taken_
  // reaches 9, as the audio thread may read it until then.
  if (held_[v]) retired_.push_back({seq, std::move(held_[v])});
  held_[v] = std::move(keep);
  playSeq_[v] = samples || stream ? seq : 0;
  std::lock_guard lock(mutex_);
  posted_.push_back({voice, seq, samples, stream, loop});
}

void SoundMixer::TakeOrders() {
  {
    std::lock_guard lock(mutex_);
    taking_.swap(posted_);
  }
  if (taking_.empty()) return;
  for (const Order& o : taking_) {
    Voice& v = voice_[static_cast<size_t>(o.voice)];
    v = Voice{o.samples, o.stream, 0, o.loop, o.seq, volume_[o.voice].load(std::memory_order_relaxed)};
  }
  // Stored only after the voices have dropped their old pointers, since Post frees on the strength
  // of it. Orders are queued by rising number, so the last is the highest.
  taken_.store(taking_.back().seq, std::memory_order_release);
  taking_.clear();
}

void SoundMixer::MixVoice(Voice& v, int index, float* sum, int frames) {
  const float target = volume_[index].load(std::memory_order_relaxed);
  const float from = v.gain;
  const bool ramp = from != target;
  v.gain = target;
  int have = frames;
  if (v.stream) have = v.stream->Read(piece_.data(), frames);
  for (int f = 0; f < have; ++f) {
    const int16_t* in = piece_.data() + 2 * f;
    if (v.samples) {
      if (v.at == v.samples->frames()) {
        // An empty looped clip ends here too; going round would read past its samples.
        if (!v.loop || v.at == 0) {
          have = f;
          break;
        }
        v.at = 0;  // round again with no gap
      }
      in = v.samples->samples.data() + 2 * v.at++;
    }
    // lerp is monotonic and exact at its ends: a ramp lands on the next piece's volume.
    const float g = ramp ? std::lerp(from, target, static_cast<float>(f + 1) / static_cast<float>(frames)) : from;
    sum[2 * f] += static_cast<float>(in[0]) * g;
    sum[2 * f + 1] += static_cast<float>(in[1]) * g;
  }
  // An unlooped clip of exactly 512 frames fills its first piece and ends in the next, with have
  // at 0.
  if (have < frames) {
    ended_[index].store(v.seq, std::memory_order_release);
    v.samples = nullptr;
    v.stream = nullptr;
  }
}

void SoundMixer::Mix(int16_t* out, int frames) {
  TakeOrders();
  for (int at = 0; at < frames; at += kPiece) {
    const int n = std::min(kPiece, frames - at);
    float* sum = sum_.data();
    std::fill(sum, sum + 2 * n, 0.0f);
    for (size_t i = 0; i < voice_.size(); ++i)
      if (voice_[i].samples || voice_[i].stream) MixVoice(voice_[i], static_cast<int>(i), sum, n);
    int16_t* o = out + 2 * at;
    // Summing in float leaves room above 16 bits: 30000 and 10000 make 40000, clipped to 32767.
    for (int s = 0; s < 2 * n; ++s) o[s] = static_cast<int16_t>(std::clamp(std::lrint(sum[s]), -32768L, 32767L));
  }
}

}  // namespace pelluvia
