// The looping music: each track is a plan (key, tempo, chords, instruments) composed from a fixed
// seed into a whole number of bars that wrap seamlessly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Buffer.h"
#include "Voices.h"

namespace pelluvia::audio {

struct Chord {
  int root;                  // semitones above the key
  std::vector<int> tones;    // semitones above the root
};

struct TrackPlan {
  std::string name;
  uint64_t seed;
  int bpm;                   // must divide the sample rate evenly into beats
  int beatsPerBar;
  int bars;
  int key;                   // MIDI note of the key in the pad's octave
  std::vector<Chord> progression;  // one chord per bar, repeated
  std::vector<int> melodyScale;    // semitones above the key
  Bell bell;
  double melodyDensity;      // chance of a note on each half beat
  bool arpeggio;             // a low plucked arpeggio on every beat
  double water;              // level of the soft noise swell
};

const std::vector<TrackPlan>& MusicPlans();
Buffer ComposeTrack(const TrackPlan& plan);

}  // namespace pelluvia::audio
