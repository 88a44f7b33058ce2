// SPDX-License-Identifier: Apache-2.0
#include "platform/audio/clip_synth.h"

#include "platform/audio/music_score.h"

#include <algorithm>
#include <cmath>

namespace bd::synth {

const std::vector<ClipInfo>& clips() {
  static const std::vector<ClipInfo> all = [] {
    std::vector<ClipInfo> c;
    // Each tune loops over whole bars (music_score.cpp).
    for (const Tune& t : tunes()) c.push_back({t.name, t.seconds(), true});
    c.insert(c.end(), {{"click", 0.06, false},
                       {"engine", 1.0, true},
                       {"crash", 0.9, false},
                       {"checkpoint", 0.6, false},
                       {"ambient_city", 8.0, true},
                       {"ambient_wind", 8.0, true}});
    return c;
  }();
  return all;
}

const ClipInfo* info(std::string_view name) {
  for (const auto& c : clips()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void Buffer::add(std::size_t index, float v) {
  if (index < data.size()) data[index] += v;
  else if (wrap && !data.empty()) data[index % data.size()] += v;
}

PcmClip Buffer::finish(const ClipInfo& info, float peak) const {
  PcmClip clip;
  clip.name = info.name;
  clip.sampleRate = kSampleRate;
  clip.loopable = info.loopable;
  float top = 0;
  for (float v : data) top = std::max(top, std::abs(v));
  const float gain = top > 0 ? peak / top : 0.0f;
  clip.samples.reserve(data.size());
  for (float v : data) {
    clip.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f)));
  }
  return clip;
}

bool make(std::string_view name, PcmClip& out) {
  const ClipInfo* ci = info(name);
  if (!ci) return false;
  Buffer b;
  b.wrap = ci->loopable;
  b.data.assign(static_cast<std::size_t>(std::lround(ci->seconds * kSampleRate)), 0.0f);
  if (ci->name.rfind("music_", 0) == 0) makeMusic(*ci, b);
  else makeEffect(*ci, b);
  if (!b.wrap) {
    // Close a one-shot sound with a 20 ms fade so it never ends on a click.
    const std::size_t fade = std::min<std::size_t>(b.data.size(), kSampleRate / 50);
    for (std::size_t i = 0; i < fade; ++i) {
      b.data[b.data.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
  }
  // Music and effects about -1 dB below full scale: loud, never clipped. The ambient beds sit
  // lower, under the engine, since they play at the same sound volume.
  out = b.finish(*ci, ci->name.rfind("ambient_", 0) == 0 ? 0.55f : 0.89f);
  return true;
}

}  // namespace bd::synth
