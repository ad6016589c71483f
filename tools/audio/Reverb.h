// A plain comb-and-allpass room reverb. On a wrapping buffer it runs over the loop twice and keeps
// the second pass, so the tail of the end is already sounding at the start.
#pragma once
#include "Buffer.h"

namespace pelluvia::audio {

struct RoomSettings {
  double size = 0.84;  // comb feedback
  double damp = 0.35;  // high-frequency loss inside the combs
  double wet = 0.3;
  double dry = 1.0;
};

void ApplyReverb(Buffer& buffer, const RoomSettings& room);

// One-pole low-pass at cutoffHz, applied the same way (seamless on wrapping buffers).
void ApplyLowPass(Buffer& buffer, double cutoffHz);

}  // namespace pelluvia::audio
