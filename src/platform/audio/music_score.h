#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's four tunes as scores: a tempo, a chord for every bar, a lead melody over it, a bass
// line and a drum pattern, each tune in its own key, tempo and lead sound. music_synth.cpp plays
// them into PCM; a tune's loop is a whole number of bars, so it repeats in time.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace bd::synth {

struct ScoreNote {
  int midi;      // MIDI note number (60 = middle C)
  float beat;    // start, in beats from the start of the tune
  float length;  // beats
};

// A triad: its root (MIDI, in the octave from C3 = 48) and whether its third is minor.
struct Chord {
  int root;
  bool minor = false;
  std::array<int, 3> notes() const { return {root, root + (minor ? 3 : 4), root + 7}; }
};

enum class LeadSound { Pluck, Square, Brass, Flute };

struct Tune {
  std::string name;
  float bpm;
  std::vector<Chord> bars;  // one chord a bar, four beats a bar
  std::vector<ScoreNote> melody;
  // A bar of sixteenths each: 'x' a hit, '.' a rest. The bass plays 'r' the chord's root,
  // 'o' its octave, 'f' its fifth.
  std::string bass, kick, snare, hat;
  LeadSound lead;

  static constexpr int kBeatsPerBar = 4;
  static constexpr int kStepsPerBar = 16;
  float beatSeconds() const { return 60.0f / bpm; }
  double seconds() const { return static_cast<double>(bars.size()) * kBeatsPerBar * 60.0 / bpm; }
};

// "music_menu", "music_drive", "music_complete", "music_fail".
const std::vector<Tune>& tunes();
const Tune* tune(std::string_view name);

}  // namespace bd::synth
