/*
 * Renders single notes by direct synthesis: every function loops over the frames of one note,
 * computes an envelope and an oscillator from the time since the note's start, and hands a stereo
 * pair to out.Add at start + n. Nothing is kept between calls, so notes can be rendered in any
 * order. Sustained notes run past their nominal seconds by a release, while struck ones stop once
 * their exponential decay is negligible.
 */
#include "Voices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelluvia::audio {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

void PanGains(double pan, double& l, double& r) {
  // Maps pan to an angle from 0 to pi/2, so l*l + r*r stays 1; centre gives about 0.707 on each
  // side.
  const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * std::numbers::pi / 4.0;
  l = std::cos(a);
  r = std::sin(a);
}

// Raised-cosine ramp from 0 to 1 over [0, 1].
double Ramp(double x) {
  if (x <= 0) return 0;
  // Without this bound the cosine would swing back down after x = 1.
  if (x >= 1) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

}  // namespace

double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

void AddBell(Buffer& out, size_t start, double hz, double amp, double pan, const Bell& bell) {
  double gl, gr;
  PanGains(pan, gl, gr);
  // Rendered until the level is 80 dB down.
  const size_t length = static_cast<size_t>((bell.decay * 9.2 + bell.attack) * kSampleRate);
  const double modHz = hz * bell.ratio;
  for (size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / kSampleRate;
    const double env = std::min(1.0, t / bell.attack) * std::exp(-t / bell.decay);
    // At t = decay the level is down to 37% but the index to about 6%, leaving nearly a pure sine.
    const double idx = bell.index * std::exp(-t / (bell.decay * 0.35));
    const double s = std::sin(kTwoPi * hz * t + idx * std::sin(kTwoPi * modHz * t)) * env * amp;
    out.Add(start + n, s * gl, s * gr);
  }
}

void AddPad(Buffer& out, size_t start, double seconds, double hz, double amp, double attack, double release) {
  static constexpr double kPartials[] = {1.0, 0.42, 0.2, 0.09};
  static constexpr double kDetuneCents = 5.0;
  const double total = seconds + release;
  const size_t length = static_cast<size_t>(total * kSampleRate);
  // Left is 5 cents flat and right 5 sharp: 440 Hz becomes about 438.7 and 441.3.
  const double up = std::pow(2.0, kDetuneCents / 1200.0), down = 1.0 / up;
  for (size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / kSampleRate;
    // attack must be above zero, or the first frame divides 0 by 0.
    const double env = Ramp(t / attack) * (t <= seconds ? 1.0 : 1.0 - Ramp((t - seconds) / release));
    double l = 0, r = 0;
    for (int k = 0; k < 4; ++k) {
      const double h = k + 1.0;
      l += kPartials[k] * std::sin(kTwoPi * hz * h * down * t);
      r += kPartials[k] * std::sin(kTwoPi * hz * h * up * t + 0.7 * h);
    }
    out.Add(start + n, l * env * amp, r * env * amp);
  }
}

void AddBass(Buffer& out, size_t start, double seconds, double hz, double amp) {
  const double release = 0.6;
  const size_t length = static_cast<size_t>((seconds + release) * kSampleRate);
  for (size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / kSampleRate;
    // Has fallen to about 51% when the release begins, whatever the note's length.
    const double body = std::exp(-t / (seconds * 1.5));
    const double env = Ramp(t / 0.04) * body * (t <= seconds ? 1.0 : 1.0 - Ramp((t - seconds) / release));
    const double s = (std::sin(kTwoPi * hz * t) + 0.22 * std::sin(kTwoPi * 2.0 * hz * t)) * env * amp;
    out.Add(start + n, s, s);
  }
}

void AddPlip(Buffer& out, size_t start, double fromHz, double toHz, double amp, double pan) {
  double gl, gr;
  PanGains(pan, gl, gr);
  const double sweep = 0.045, decay = 0.05;
  const size_t length = static_cast<size_t>(decay * 9.2 * kSampleRate);
  double phase = 0;
  for (size_t n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / kSampleRate;
    const double hz = toHz + (fromHz - toHz) * std::exp(-t / sweep);
    // Phase is accumulated because hz changes every frame; sin(kTwoPi * hz * t) would bend the
    // pitch wrongly.
    phase += kTwoPi * hz / kSampleRate;
    const double env = Ramp(t / 0.002) * std::exp(-t / decay);
    const double s = std::sin(phase) * env * amp;
    out.Add(start + n, s * gl, s * gr);
  }
}

}  // namespace pelluvia::audio
