// SPDX-License-Identifier: Apache-2.0
// Plays a score (music_score.h) into a clip: the chord of each bar held by a soft pad, the bass
// line on the chord's root, the lead melody in the tune's own sound, and kick, snare and hi-hat
// from the drum patterns. The clip is a loop: notes ringing past its end sound on at its start.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/clip_synth.h"
#include "platform/audio/music_score.h"

namespace bd::synth {
namespace {

float midiToHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

std::size_t sampleAt(float seconds) { return static_cast<std::size_t>(std::max(0.0f, seconds) * kSampleRate); }

// Attack, decay to a sustain level, hold, release; seconds. Zero before and after.
struct Envelope {
  float attack, decay, sustain, release;
  float at(float t, float held) const {
    if (t < attack) return t / attack;
    if (t < attack + decay) return 1.0f - (1.0f - sustain) * (t - attack) / decay;
    if (t < held) return sustain;
    return sustain * std::max(0.0f, 1.0f - (t - held) / release);
  }
  float length(float held) const { return std::max(held, attack + decay) + release; }
};


// One tone of `held` seconds. `shape` gives the wave at phase (radians) and time into the note.
template <class Shape>
void tone(Buffer& b, float start, float held, float hz, float amp, const Envelope& env, Shape&& shape) {
  const std::size_t first = sampleAt(start);
  const std::size_t count = sampleAt(env.length(held));
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    b.add(first + i, shape(kTwoPi * hz * t, t) * env.at(t, held) * amp);
  }
}

// Harmonics 1..n of a phase (odd ones only when asked), harmonic k weighted 1/k^rolloff. The
// weights are worked out again only when the roll-off moves, and the sines of the harmonics come
// from one sine and cosine by the angle-sum recurrence.
class Harmonics {
 public:
  static constexpr int kMax = 12;
  Harmonics(int n, bool oddOnly) : m_n(std::min(n, kMax)), m_odd(oddOnly) {}
  float at(float ph, float rolloff) {
    if (std::abs(rolloff - m_rolloff) > 0.01f) weigh(rolloff);
    const float s1 = std::sin(ph), c2 = 2.0f * std::cos(ph);
    float before = 0.0f, now = s1, v = m_w[0] * s1;
    for (int k = 2; k <= m_n; ++k) {
      const float next = c2 * now - before;
      before = now;
      now = next;
      v += m_w[static_cast<std::size_t>(k - 1)] * now;
    }
    return v;
  }

 private:
  void weigh(float rolloff) {
    m_rolloff = rolloff;
    for (int k = 1; k <= m_n; ++k)
      m_w[static_cast<std::size_t>(k - 1)] = (m_odd && k % 2 == 0) ? 0.0f : std::pow(static_cast<float>(k), -rolloff);
  }
  int m_n;
  bool m_odd;
  float m_rolloff = -1.0f;
  std::array<float, kMax> m_w{};
};

void leadNote(Buffer& b, LeadSound sound, float start, float held, int midi) {
  const float hz = midiToHz(midi);
  switch (sound) {
    case LeadSound::Pluck: {  // a bright attack that dies away, like a picked string
      Harmonics h(5, false);
      tone(b, start, held, hz, 0.32f, {0.004f, 0.25f, 0.25f, 0.2f},
           [&h](float ph, float t) { return h.at(ph, 1.0f + 4.0f * t); });
      break;
    }
    case LeadSound::Square: {  // a hollow, reedy synth lead
      Harmonics h(9, true);
      tone(b, start, held, hz, 0.22f, {0.01f, 0.08f, 0.7f, 0.08f}, [&h](float ph, float) { return h.at(ph, 1.0f); });
      break;
    }
    case LeadSound::Brass: {  // a swell into a bright, brassy tone
      Harmonics h(7, false);
      tone(b, start, held, hz, 0.24f, {0.04f, 0.1f, 0.8f, 0.15f},
           [&h](float ph, float t) { return h.at(ph, std::max(0.9f, 1.6f - 4.0f * t)); });
      break;
    }
    case LeadSound::Flute:  // breathy and soft, with a slow vibrato
      tone(b, start, held, hz, 0.36f, {0.09f, 0.1f, 0.85f, 0.25f}, [hz](float ph, float t) {
        const float vib = 0.004f * std::sin(kTwoPi * 5.0f * t) * hz * kTwoPi / 5.0f;
        return std::sin(ph + vib) + 0.15f * std::sin(2.0f * (ph + vib));
      });
      break;
  }
}

// The bar's chord, held by a slow, slightly detuned pad.
void padChord(Buffer& b, const Chord& chord, float start, float held) {
  for (int midi : chord.notes()) {
    tone(b, start, held, midiToHz(midi), 0.1f, {0.12f, 0.2f, 0.8f, 0.3f}, [](float ph, float) {
      return 0.6f * std::sin(ph) + 0.3f * std::sin(ph * 1.004f) + 0.12f * std::sin(2.0f * ph);
    });
  }
}

void bassNote(Buffer& b, float start, float held, int midi) {
  tone(b, start, held, midiToHz(midi), 0.34f, {0.005f, 0.12f, 0.65f, 0.06f},
       [](float ph, float) { return std::sin(ph) + 0.3f * std::sin(2.0f * ph) + 0.1f * std::sin(3.0f * ph); });
}

void kick(Buffer& b, float start, float amp) {
  const std::size_t first = sampleAt(start);
  float phase = 0;
  for (std::size_t i = 0; i < sampleAt(0.28f); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    phase += kTwoPi * (45.0f + 90.0f * std::exp(-t / 0.03f)) / kSampleRate;
    b.add(first + i, std::sin(phase) * std::exp(-t / 0.1f) * amp);
  }
}

void snare(Buffer& b, float start, float amp, std::uint32_t seed) {
  const std::size_t first = sampleAt(start);
  Noise n{seed * 2246822519u + 7u};
  float low = 0;
  for (std::size_t i = 0; i < sampleAt(0.2f); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float white = n.next();
    low += (white - low) * 0.35f;
    const float rattle = (white - 0.5f * low) * std::exp(-t / 0.055f);
    const float body = std::sin(kTwoPi * 185.0f * t) * std::exp(-t / 0.03f);
    b.add(first + i, (0.7f * rattle + 0.6f * body) * amp);
  }
}

void hat(Buffer& b, float start, float amp, std::uint32_t seed) {
  const std::size_t first = sampleAt(start);
  Noise n{seed * 2654435761u + 1u};
  float prev = 0;
  for (std::size_t i = 0; i < sampleAt(0.05f); ++i) {
    const float v = n.next();
    const float t = static_cast<float>(i) / kSampleRate;
    b.add(first + i, (v - prev) * 0.5f * std::exp(-t / 0.012f) * amp);  // high-passed noise
    prev = v;
  }
}

// How hard a pattern step hits: 'X' accented, 'x' plain, anything else a rest.
float hitOf(char step) { return step == 'X' ? 1.0f : (step == 'x' ? 0.6f : 0.0f); }

void play(const Tune& tune, Buffer& b) {
  const float beat = tune.beatSeconds();
  const float bar = beat * Tune::kBeatsPerBar;
  const float step = bar / Tune::kStepsPerBar;
  for (std::size_t i = 0; i < tune.bars.size(); ++i) {
    const Chord& chord = tune.bars[i];
    const float barStart = static_cast<float>(i) * bar;
    padChord(b, chord, barStart, bar * 0.96f);
    for (int s = 0; s < Tune::kStepsPerBar; ++s) {
      const float at = barStart + static_cast<float>(s) * step;
      const std::size_t k = static_cast<std::size_t>(s);
      const char bassStep = k < tune.bass.size() ? tune.bass[k] : '.';
      if (bassStep == 'r') bassNote(b, at, step * 1.8f, chord.root - 12);
      else if (bassStep == 'o') bassNote(b, at, step * 1.8f, chord.root);
      else if (bassStep == 'f') bassNote(b, at, step * 1.8f, chord.root - 5);
      const auto seed = static_cast<std::uint32_t>(i * Tune::kStepsPerBar + k);
      auto hit = [k](const std::string& pattern) { return k < pattern.size() ? hitOf(pattern[k]) : 0.0f; };
      if (const float h = hit(tune.kick); h > 0) kick(b, at, 0.55f * h);
      if (const float h = hit(tune.snare); h > 0) snare(b, at, 0.4f * h, seed);
      if (const float h = hit(tune.hat); h > 0) hat(b, at, 0.3f * h, seed);
    }
  }
  for (const ScoreNote& n : tune.melody) leadNote(b, tune.lead, n.beat * beat, n.length * beat * 0.92f, n.midi);
}

}  // namespace

void makeMusic(const ClipInfo& info, Buffer& b) {
  if (const Tune* t = tune(info.name)) play(*t, b);
}

}  // namespace bd::synth
