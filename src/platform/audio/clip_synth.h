#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's sounds, synthesised as PCM from short note lists and noise (nothing is shipped or
// downloaded). Each clip's length is fixed by its definition, so it is known without synthesis.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bd::synth {

inline constexpr float kTwoPi = 6.28318530718f;

constexpr int kSampleRate = 44100;

struct ClipInfo {
  std::string name;
  double seconds;  // exact length of the synthesised clip
  bool loopable;
};

// "music_menu", "music_drive", "music_complete", "music_fail", "click", "engine", "crash",
// "checkpoint", "ambient_city", "ambient_wind".
const std::vector<ClipInfo>& clips();
const ClipInfo* info(std::string_view name);
// False for a name not in clips().
bool make(std::string_view name, PcmClip& out);

// White noise in -1..1 from a seed, the same every run.
struct Noise {
  std::uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// Shared by the music and effect makers: a float buffer of the clip's length, mixed into, then
// written out at a peak of `peak` (0..1 of full scale).
struct Buffer {
  std::vector<float> data;
  bool wrap = false;  // a looping clip: sound past the end continues at the start
  void add(std::size_t index, float v);
  PcmClip finish(const ClipInfo& info, float peak) const;
};

void makeMusic(const ClipInfo& info, Buffer& buffer);
void makeEffect(const ClipInfo& info, Buffer& buffer);

}  // namespace bd::synth
