// The instruments: each renders one note into a buffer, starting at a frame, with a pan in
// [-1, 1] (equal-power).
#pragma once
#include <cstddef>

#include "Buffer.h"

namespace pelluvia::audio {

double MidiToHz(double note);

// FM bell: carrier at hz, modulator at ratio * hz, brightness falling faster than the level.
struct Bell {
  double ratio = 2.0;
  double index = 1.5;
  double decay = 1.6;  // seconds to fall by 1/e
  double attack = 0.006;
};
void AddBell(Buffer& out, size_t start, double hz, double amp, double pan, const Bell& bell);

// Soft pad: a few partials in two slightly detuned voices, slow swell in and out.
void AddPad(Buffer& out, size_t start, double seconds, double hz, double amp, double attack, double release);

// Round bass: sine with a touch of second harmonic.
void AddBass(Buffer& out, size_t start, double seconds, double hz, double amp);

// A short pitch-falling sine, the sound of a drop entering water.
void AddPlip(Buffer& out, size_t start, double fromHz, double toHz, double amp, double pan);

}  // namespace pelluvia::audio
