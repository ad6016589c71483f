/*
 * Composes each looping track from its plan. Pads, bass and optional plucks are laid down bar by
 * bar, then a melody built from two phrases is placed over them, and finally water noise, reverb,
 * filtering and levelling treat the whole mix. Everything is written into a wrapping buffer, so
 * tails that pass the end sound at the start. One generator, seeded by the plan, serves phrases,
 * variations, loudness, panning and noise in turn; adding or moving a draw therefore changes
 * everything drawn after it.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Reverb.h"
#include "Rng.h"

namespace pelluvia::audio {
namespace {

// Holds a ladder index instead of a pitch, so moving a note by one step keeps it in the scale.
struct Note {
  int halfBeat;  // position in the bar
  int step;      // index into the melody's note ladder
};
using Phrase = std::vector<std::vector<Note>>;  // one list of notes per bar

// The melody's notes over two octaves, from the scale.
std::vector<int> Ladder(const TrackPlan& p) {
  // Key 50 with the scale 0, 2, 4, 7, 9 gives ten notes from 74 to 95. They rise steadily because
  // the scale does, which lets neighbouring indexes mean neighbouring pitches.
  std::vector<int> notes;
  for (int octave = 0; octave < 2; ++octave)
    for (int s : p.melodyScale) notes.push_back(p.key + 24 + octave * 12 + s);
  return notes;
}

// The ladder step nearest to a tone of the chord.
int NearestChordStep(const std::vector<int>& ladder, const Chord& chord, int key, int from) {
  // Stays at from when no ladder note belongs to the chord.
  int best = from, bestDistance = 1000;
  for (int i = 0; i < static_cast<int>(ladder.size()); ++i) {
    // Semitones above the chord root, folded into one octave: note 74 in key 50 over root 9 gives
    // 15, folded to 3, a tone of that chord. Adding 12 keeps a negative remainder in range.
    const int pc = ((ladder[i] - key - chord.root) % 12 + 12) % 12;
    bool isTone = false;
    for (int t : chord.tones) isTone |= (t % 12) == pc;
    // The strict comparison keeps the lower step when two are equally near.
    if (isTone && std::abs(i - from) < bestDistance) {
      best = i;
      bestDistance = std::abs(i - from);
    }
  }
  return best;
}

// Walks randomly along the ladder from its middle, and the position carries over from bar to bar.
// A bar without notes is still stored, since ComposeTrack looks bars up by chord number.
Phrase MakePhrase(const TrackPlan& p, const std::vector<int>& ladder, Rng& rng) {
  Phrase phrase;
  int step = static_cast<int>(ladder.size()) / 2;
  for (const Chord& chord : p.progression) {
    std::vector<Note> bar;
    for (int h = 0; h < p.beatsPerBar * 2; ++h) {
      const bool strong = h % 2 == 0;
      // A density of 0.34 gives a chance of 0.442 on the beat and 0.204 between beats.
      if (!rng.Chance(p.melodyDensity * (strong ? 1.3 : 0.6))) continue;
      static constexpr int kMoves[] = {-2, -1, -1, 0, 1, 1, 2};
      step = std::clamp(step + kMoves[rng.Below(7)], 0, static_cast<int>(ladder.size()) - 1);
      // The first note of a bar is pulled onto the chord; the others may be passing notes.
      if (bar.empty()) step = NearestChordStep(ladder, chord, p.key, step);
      bar.push_back({h, step});
    }
    phrase.push_back(std::move(bar));
  }
  return phrase;
}

// A phrase played again with a few notes moved or left out.
Phrase Vary(Phrase phrase, int ladderSize, Rng& rng) {
  // Works on its own copy, so each replay departs from the original phrase and changes do not pile
  // up over the passes.
  for (auto& bar : phrase) {
    std::vector<Note> kept;
    for (Note n : bar) {
      if (rng.Chance(0.12)) continue;
      if (rng.Chance(0.2)) n.step = std::clamp(n.step + (rng.Chance(0.5) ? 1 : -1), 0, ladderSize - 1);
      kept.push_back(n);
    }
    bar = std::move(kept);
  }
  return phrase;
}

void AddWater(Buffer& out, const TrackPlan& p, Rng& rng) {
  Buffer noise(out.frames(), true);
  for (size_t i = 0; i < noise.frames(); ++i) {
    noise.left[i] = rng.Uniform() * 2.0 - 1.0;
    noise.right[i] = rng.Uniform() * 2.0 - 1.0;
  }
  // Two passes cut the highs more steeply than one.
  ApplyLowPass(noise, 500);
  ApplyLowPass(noise, 500);
  // Whole swells per loop, one per pass through the chords.
  const double swells = static_cast<double>(p.bars) / static_cast<double>(p.progression.size());
  // The level starts at a tenth of p.water and peaks at p.water. bgm_tide has 20 bars over 4
  // chords, thus 5 swells; a fractional count would make the level jump at the loop point.
  for (size_t i = 0; i < out.frames(); ++i) {
    const double phase = 2.0 * std::numbers::pi * swells * static_cast<double>(i) / out.frames();
    const double level = p.water * (0.55 - 0.45 * std::cos(phase));
    out.left[i] += noise.left[i] * level;
    out.right[i] += noise.right[i] * level;
  }
}

void Normalise(Buffer& b, double peak) {
  double top = 1e-9;
  for (size_t i = 0; i < b.frames(); ++i) top = std::max({top, std::abs(b.left[i]), std::abs(b.right[i])});
  const double g = peak / top;
  for (size_t i = 0; i < b.frames(); ++i) {
    b.left[i] *= g;
    b.right[i] *= g;
  }
}

}  // namespace

const std::vector<TrackPlan>& MusicPlans() {
  // The values are positional and must follow the field order of TrackPlan. In each plan the bars
  // are a multiple of the chords.
  static const std::vector<TrackPlan> plans = {
      {"bgm_tide", 0x71de, 60, 4, 20, 50,
       {{0, {0, 4, 7, 11, 14}}, {9, {0, 3, 7, 10}}, {5, {0, 4, 7, 11}}, {7, {0, 5, 7, 10}}},
       {0, 2, 4, 7, 9}, {2.0, 1.4, 1.8, 0.006}, 0.34, false, 0.05},
      {"bgm_drift", 0xd71f7, 72, 3, 32, 53,
       {{0, {0, 4, 7, 11}}, {4, {0, 3, 7, 10}}, {9, {0, 3, 7, 10, 14}}, {5, {0, 4, 7, 11}},
        {2, {0, 3, 7, 10}}, {7, {0, 5, 7, 10}}, {5, {0, 4, 7, 14}}, {0, {0, 4, 7, 14}}},
       {0, 2, 4, 7, 9}, {4.0, 0.9, 0.7, 0.004}, 0.3, true, 0.035},
      {"bgm_moon", 0x300e, 50, 4, 16, 45,
       {{0, {0, 3, 7, 10, 14}}, {8, {0, 4, 7, 11}}, {3, {0, 4, 7, 11}}, {10, {0, 4, 7, 14}}},
       {0, 3, 5, 7, 10}, {3.5, 1.1, 2.4, 0.008}, 0.22, false, 0.06},
  };
  return plans;
}

Buffer ComposeTrack(const TrackPlan& p) {
  // Whole-frame beats keep bars from drifting: 72 bpm gives 2646000 / 72 = 36750 frames.
  if ((kSampleRate * 60) % p.bpm != 0) throw std::invalid_argument(p.name + ": beat is not a whole number of frames");
  const size_t beat = static_cast<size_t>(kSampleRate * 60 / p.bpm);
  const size_t bar = beat * p.beatsPerBar;
  const double beatSeconds = 60.0 / p.bpm, barSeconds = beatSeconds * p.beatsPerBar;
  Buffer out(bar * p.bars, true);
  Rng rng(p.seed);
  const std::vector<int> ladder = Ladder(p);
  const int ladderSize = static_cast<int>(ladder.size());
  // Braced initialisers run left to right, so the first phrase always takes its draws first.
  const Phrase phrases[] = {MakePhrase(p, ladder, rng), MakePhrase(p, ladder, rng)};
  const int chords = static_cast<int>(p.progression.size());

  for (int b = 0; b < p.bars; ++b) {
    const Chord& chord = p.progression[b % chords];
    const size_t at = bar * b;
    const int root = p.key + chord.root;
    for (int t : chord.tones) AddPad(out, at, barSeconds * 0.92, MidiToHz(root + t), 0.05, barSeconds * 0.45, 2.5);
    // Roots more than 6 semitones up drop a further octave to keep the bass low: in key 50, root 5
    // plays 43 and root 9 plays 35.
    AddBass(out, at, beatSeconds * 2.0, MidiToHz(root - 12 - (chord.root > 6 ? 12 : 0)), 0.13);
    if (p.arpeggio) {
      for (int k = 0; k < p.beatsPerBar; ++k) {
        // Takes every second chord tone, shifted by one each bar: with four tones and three beats,
        // bar 0 plays tones 0, 2, 0 and bar 1 plays 1, 3, 1.
        const int tone = chord.tones[(k * 2 + b) % chord.tones.size()];
        Bell pluck{1.0, 0.8, 0.45, 0.004};
        AddBell(out, at + beat * k, MidiToHz(root + 12 + tone), 0.07, k % 2 ? 0.35 : -0.35, pluck);
      }
    }
  }

  // The melody: phrases alternate per pass through the chords, each replay a little varied.
  const int passes = p.bars / chords;
  for (int pass = 0; pass < passes; ++pass) {
    // The first two passes state both phrases unchanged; five passes run A, B, A varied, B varied,
    // A varied.
    const Phrase phrase = pass < 2 ? phrases[pass % 2] : Vary(phrases[pass % 2], ladderSize, rng);
    for (int c = 0; c < chords; ++c) {
      for (const Note& n : phrase[c]) {
        // Multiplying before halving keeps the off-beats: half beat 3 at 36750 frames lands on
        // 55125.
        const size_t at = bar * (pass * chords + c) + beat * n.halfBeat / 2;
        const double amp = (n.halfBeat % 2 ? 0.1 : 0.14) * (0.85 + 0.3 * rng.Uniform());
        AddBell(out, at, MidiToHz(ladder[n.step]), amp, rng.Uniform() * 1.2 - 0.6, p.bell);
      }
    }
  }

  // Levelling stays last because the noise, the reverb and the filter all alter the peak.
  AddWater(out, p, rng);
  ApplyReverb(out, {0.86, 0.4, 0.32, 0.9});
  ApplyLowPass(out, 7000);
  Normalise(out, 0.55);
  return out;
}

}  // namespace pelluvia::audio
