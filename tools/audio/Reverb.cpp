/*
 * Applies reverb and low-pass filtering to a buffer in place. Both hand a per-frame step to the
 * same runner, which keeps their filter state going from frame to frame and, for wrapping buffers,
 * through a warm-up pass. The reverb mixes both inputs to mono and feeds one filter bank per side;
 * different delay lengths make the sides differ.
 */
#include "Reverb.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace pelluvia::audio {
namespace {

// Returns the sample stored one line length ago and feeds it back through a smoothing filter, so
// each repeat is duller. The feedback must stay below 1 for the echoes to die away.
class Comb {
 public:
  explicit Comb(size_t length) : line_(length, 0.0) {}
  double Process(double in, double feedback, double damp) {
    const double out = line_[pos_];
    filter_ = out * (1.0 - damp) + filter_ * damp;
    line_[pos_] = in + filter_ * feedback;
    pos_ = (pos_ + 1) % line_.size();
    return out;
  }

 private:
  std::vector<double> line_;
  size_t pos_ = 0;
  double filter_ = 0;
};

// Thickens echoes: a single 1 comes out as -1 at once, then 1, 0.5, 0.25 and so on, one line
// length apart.
class Allpass {
 public:
  explicit Allpass(size_t length) : line_(length, 0.0) {}
  double Process(double in) {
    const double delayed = line_[pos_];
    line_[pos_] = in + delayed * 0.5;
    pos_ = (pos_ + 1) % line_.size();
    return delayed - in;
  }

 private:
  std::vector<double> line_;
  size_t pos_ = 0;
};

// Delay lengths in samples at 44.1 kHz; the right channel is spread a little for width.
constexpr std::array<size_t, 8> kCombs = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllpasses = {556, 441, 341, 225};
constexpr size_t kSpread = 23;

struct Channel {
  explicit Channel(size_t spread) {
    for (size_t c : kCombs) combs.emplace_back(c + spread);
    for (size_t a : kAllpasses) allpasses.emplace_back(a + spread);
  }
  double Process(double in, const RoomSettings& room) {
    // The combs run side by side on the same input; the allpasses then run one after another on
    // their sum.
    double out = 0;
    for (auto& c : combs) out += c.Process(in, room.size, room.damp);
    for (auto& a : allpasses) out = a.Process(out);
    return out;
  }
  std::vector<Comb> combs;
  std::vector<Allpass> allpasses;
};

// Feeds every frame through `step` once (plain) or twice (wrapping: only the second pass is kept).
template <class Step>
void RunOver(Buffer& buffer, Step step) {
  const size_t n = buffer.frames();
  const std::vector<double> inL = buffer.left, inR = buffer.right;
  // With 100 wrapping frames k reaches 199 and results are stored from 100 on, when the step
  // already carries the tail of the loop's end into its start.
  const size_t passes = buffer.wrap ? 2 : 1;
  for (size_t k = 0; k < passes * n; ++k) {
    const size_t i = k % n;
    double l = inL[i], r = inR[i];
    step(l, r);
    if (k + n >= passes * n) {
      buffer.left[i] = l;
      buffer.right[i] = r;
    }
  }
}

}  // namespace

void ApplyReverb(Buffer& buffer, const RoomSettings& room) {
  // Eight combs at size 0.86 can raise a steady input about 57 times, which the small gain
  // offsets.
  Channel left(0), right(kSpread);
  constexpr double kInputGain = 0.015;
  RunOver(buffer, [&](double& l, double& r) {
    const double in = (l + r) * kInputGain;
    const double wl = left.Process(in, room), wr = right.Process(in, room);
    l = l * room.dry + wl * room.wet;
    r = r * room.dry + wr * room.wet;
  });
}

void ApplyLowPass(Buffer& buffer, double cutoffHz) {
  // Share of the gap to the input closed per frame: about 0.07 at 500 Hz and 0.63 at 7000 Hz.
  const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / kSampleRate);
  double sl = 0, sr = 0;
  RunOver(buffer, [&](double& l, double& r) {
    sl += a * (l - sl);
    sr += a * (r - sr);
    l = sl;
    r = sr;
  });
}

}  // namespace pelluvia::audio
