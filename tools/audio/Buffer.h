// A stereo sample buffer. Music is written circularly: a note that runs past the end continues at
// the start, so the loop point has no seam.
#pragma once
#include <cstddef>
#include <vector>

namespace pelluvia::audio {

inline constexpr int kSampleRate = 44100;

struct Buffer {
  explicit Buffer(size_t frames, bool wrap) : left(frames, 0.0), right(frames, 0.0), wrap(wrap) {}
  size_t frames() const { return left.size(); }
  // Adds one stereo sample at frame i (wrapped, or dropped past the end when not wrapping).
  void Add(size_t i, double l, double r) {
    if (i >= frames()) {
      if (!wrap) return;
      i %= frames();
    }
    left[i] += l;
    right[i] += r;
  }
  std::vector<double> left, right;
  bool wrap;
};

}  // namespace pelluvia::audio
