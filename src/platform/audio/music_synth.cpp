// The four tunes: a lead melody, a bass line and, while driving, a drum beat. Notes are MIDI
// numbers; times are beats at each tune's tempo.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/clip_synth.h"

namespace bd::synth {
namespace {


struct Note {
  int midi;
  float beat;    // start
  float length;  // beats
};

enum class Voice { Lead, Bass, Pad };

float midiToHz(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// One note with an attack-decay-sustain-release envelope; seconds throughout.
void playNote(Buffer& b, float start, float length, float hz, float amp, Voice voice) {
  const float attack = voice == Voice::Pad ? 0.08f : 0.01f;
  const float decay = 0.08f, sustain = voice == Voice::Lead ? 0.6f : 0.8f, release = 0.12f;
  const auto first = static_cast<std::size_t>(start * kSampleRate);
  const auto count = static_cast<std::size_t>((length + release) * kSampleRate);
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    float env;
    if (t < attack) env = t / attack;
    else if (t < attack + decay) env = 1.0f - (1.0f - sustain) * (t - attack) / decay;
    else if (t < length) env = sustain;
    else env = sustain * std::max(0.0f, 1.0f - (t - length) / release);
    const float ph = kTwoPi * hz * t;
    float v;
    switch (voice) {
      case Voice::Lead: v = std::sin(ph) + 0.35f * std::sin(2 * ph) + 0.15f * std::sin(3 * ph); break;
      case Voice::Bass: v = std::sin(ph) + 0.25f * std::sin(2 * ph); break;
      case Voice::Pad:
      default: v = 0.6f * std::sin(ph) + 0.3f * std::sin(ph * 1.003f) + 0.2f * std::sin(2 * ph); break;
    }
    b.add(first + i, v * env * amp);
  }
}

void kick(Buffer& b, float start, float amp) {
  const auto first = static_cast<std::size_t>(start * kSampleRate);
  float phase = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.25f * kSampleRate); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float hz = 45.0f + 80.0f * std::exp(-t / 0.03f);
    phase += kTwoPi * hz / kSampleRate;
    b.add(first + i, std::sin(phase) * std::exp(-t / 0.09f) * amp);
  }
}

void hat(Buffer& b, float start, float amp, std::uint32_t seed) {
  const auto first = static_cast<std::size_t>(start * kSampleRate);
  std::uint32_t s = seed * 2654435761u + 1u;
  float prev = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.05f * kSampleRate); ++i) {
    s = s * 1664525u + 1013904223u;
    const float n = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    const float t = static_cast<float>(i) / kSampleRate;
    b.add(first + i, (n - prev) * 0.5f * std::exp(-t / 0.012f) * amp);  // high-passed noise
    prev = n;
  }
}

void playPart(Buffer& b, const std::vector<Note>& notes, float beatSeconds, float amp, Voice voice, int transpose = 0) {
  for (const Note& n : notes) {
    playNote(b, n.beat * beatSeconds, n.length * beatSeconds * 0.95f, midiToHz(n.midi + transpose), amp, voice);
  }
}

// 120 beats a minute, four bars of C - Am - F - G.
void menu(Buffer& b) {
  const float beat = 0.5f;
  const std::vector<Note> lead{
      {72, 0, 1}, {76, 1, 1}, {79, 2, 1.5f}, {76, 3.5f, 0.5f},
      {76, 4, 1}, {72, 5, 1}, {69, 6, 2},
      {69, 8, 1}, {72, 9, 1}, {77, 10, 1.5f}, {76, 11.5f, 0.5f},
      {74, 12, 1}, {71, 13, 1}, {67, 14, 1}, {71, 15, 1}};
  const std::vector<Note> bass{{48, 0, 2}, {55, 2, 2}, {45, 4, 2}, {52, 6, 2},
                               {41, 8, 2}, {48, 10, 2}, {43, 12, 2}, {50, 14, 2}};
  const std::vector<Note> pad{{64, 0, 4}, {60, 4, 4}, {60, 8, 4}, {62, 12, 4}};
  playPart(b, lead, beat, 0.35f, Voice::Lead);
  playPart(b, bass, beat, 0.45f, Voice::Bass);
  playPart(b, pad, beat, 0.15f, Voice::Pad);
}

// 128 beats a minute, A minor, eighth-note bass and a four-on-the-floor beat.
void drive(Buffer& b) {
  const float beat = 60.0f / 128.0f;
  const std::vector<Note> lead{
      {69, 0, 0.5f}, {72, 0.5f, 0.5f}, {76, 1, 1}, {74, 2, 0.5f}, {72, 2.5f, 0.5f}, {71, 3, 1},
      {72, 4, 0.5f}, {69, 4.5f, 0.5f}, {65, 5, 1}, {69, 6, 1}, {72, 7, 1},
      {76, 8, 0.5f}, {79, 8.5f, 0.5f}, {76, 9, 1}, {72, 10, 1}, {76, 11, 1},
      {74, 12, 1}, {71, 13, 0.5f}, {67, 13.5f, 0.5f}, {71, 14, 1}, {74, 15, 1}};
  std::vector<Note> bass;
  const int roots[4] = {45, 41, 48, 43};  // A, F, C, G
  for (int bar = 0; bar < 4; ++bar) {
    for (int e = 0; e < 8; ++e) {
      bass.push_back({roots[bar] + (e % 4 == 3 ? 12 : 0), static_cast<float>(bar * 4) + e * 0.5f, 0.45f});
    }
  }
  playPart(b, lead, beat, 0.3f, Voice::Lead);
  playPart(b, bass, beat, 0.4f, Voice::Bass);
  for (int i = 0; i < 16; ++i) {
    kick(b, static_cast<float>(i) * beat, 0.5f);
    hat(b, (static_cast<float>(i) + 0.5f) * beat, 0.25f, static_cast<std::uint32_t>(i));
  }
}

// A rising fanfare that ends on a held major chord.
void complete(Buffer& b) {
  const float beat = 0.25f;
  const std::vector<Note> lead{{67, 0, 1}, {72, 1, 1}, {76, 2, 1}, {79, 3, 1}, {84, 4, 6}};
  const std::vector<Note> chord{{60, 4, 6}, {64, 4, 6}, {67, 4, 6}, {48, 4, 6}};
  playPart(b, lead, beat, 0.4f, Voice::Lead);
  playPart(b, chord, beat, 0.22f, Voice::Pad);
}

// A slow fall in a minor key.
void fail(Buffer& b) {
  const float beat = 0.4f;
  const std::vector<Note> lead{{67, 0, 1}, {66, 1, 1}, {65, 2, 1}, {64, 3, 3}};
  const std::vector<Note> bass{{43, 0, 2}, {41, 2, 1}, {40, 3, 3}};
  const std::vector<Note> pad{{55, 3, 3}, {58, 3, 3}};
  playPart(b, lead, beat, 0.4f, Voice::Lead);
  playPart(b, bass, beat, 0.4f, Voice::Bass);
  playPart(b, pad, beat, 0.2f, Voice::Pad);
}

}  // namespace

void makeMusic(const ClipInfo& info, Buffer& b) {
  if (info.name == "music_menu") menu(b);
  else if (info.name == "music_drive") drive(b);
  else if (info.name == "music_complete") complete(b);
  else if (info.name == "music_fail") fail(b);
}

}  // namespace bd::synth
