/*
 * Synthesises the short one-shot sounds into buffers that do not wrap. Each maker layers its
 * voices, filters and reverberates them, and levels the result last, because the reverb changes
 * the peak and adds a tail that has to be faded. Random values come from a generator with a
 * constant seed, so the order of its draws is part of the sound. Callers reach the makers through
 * the function pointers in the list.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>

#include "Reverb.h"
#include "Rng.h"
#include "Voices.h"

namespace pelluvia::audio {
namespace {

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kSampleRate); }

// Brings the peak to `peak` and fades the last `fade` seconds to silence.
void Finish(Buffer& b, double peak, double fade) {
  // The tiny floor keeps a silent buffer from dividing by zero.
  double top = 1e-9;
  for (size_t i = 0; i < b.frames(); ++i) top = std::max({top, std::abs(b.left[i]), std::abs(b.right[i])});
  const size_t fadeFrames = Frames(fade);
  for (size_t i = 0; i < b.frames(); ++i) {
    double g = peak / top;
    // Counts the frames still to come, this one included: a fade of 0.4 s is 17640 frames, and the
    // final frame keeps 1/17640 of its level.
    const size_t left = b.frames() - i;
    if (left < fadeFrames) g *= static_cast<double>(left) / fadeFrames;
    b.left[i] *= g;
    b.right[i] *= g;
  }
}

// Rising glassy arpeggio with a shimmer and a soft swish: clean water.
Buffer Shine() {
  Buffer out(Frames(3.2), false);
  Rng rng(0x5417e3);
  static constexpr int kNotes[] = {84, 86, 88, 91, 93, 96, 98, 100, 103};
  const Bell glass{3.5, 1.2, 0.5, 0.003};
  for (int i = 0; i < 9; ++i) {
    // From the first note to the ninth, pan moves from -0.6 to 0.6, the start from 0.05 s to 0.49
    // s and the loudness from 0.22 down to 0.124.
    const double pan = -0.6 + 1.2 * i / 8.0;
    AddBell(out, Frames(0.05 + 0.055 * i), MidiToHz(kNotes[i]), 0.22 - 0.012 * i, pan, glass);
  }
  const Bell twinkle{2.0, 0.6, 0.25, 0.002};
  for (int i = 0; i < 14; ++i) {
    const double at = 0.25 + rng.Uniform() * 1.0;
    AddBell(out, Frames(at), MidiToHz(100 + rng.Below(12)), 0.05, rng.Uniform() * 2 - 1, twinkle);
  }
  // Kept apart from the bells so that the low-pass dulls only the noise.
  Buffer swish(out.frames(), false);
  for (size_t i = 0; i < Frames(1.2); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    // Climbs to 0.12 over 0.3 s, then decays; at 1.2 s about 0.003 is left, so stopping there
    // makes no audible step.
    const double env = std::min(1.0, t / 0.3) * std::exp(-std::max(0.0, t - 0.3) / 0.25) * 0.12;
    swish.left[i] = (rng.Uniform() * 2 - 1) * env;
    swish.right[i] = (rng.Uniform() * 2 - 1) * env;
  }
  ApplyLowPass(swish, 2500);
  for (size_t i = 0; i < out.frames(); ++i) {
    out.left[i] += swish.left[i];
    out.right[i] += swish.right[i];
  }
  ApplyReverb(out, {0.84, 0.3, 0.4, 1.0});
  Finish(out, 0.8, 0.4);
  return out;
}

// Two small drops meeting the water surface.
Buffer FoodDrop() {
  Buffer out(Frames(0.6), false);
  AddPlip(out, Frames(0.005), 1400, 380, 0.8, -0.1);
  AddPlip(out, Frames(0.075), 2100, 720, 0.3, 0.2);
  ApplyLowPass(out, 5000);
  ApplyReverb(out, {0.7, 0.5, 0.18, 1.0});
  Finish(out, 0.7, 0.15);
  return out;
}

}  // namespace

const std::vector<Effect>& EffectList() {
  static const std::vector<Effect> effects = {{"shine3", Shine}, {"food_drop", FoodDrop}};
  return effects;
}

}  // namespace pelluvia::audio
