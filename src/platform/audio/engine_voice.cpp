// SPDX-License-Identifier: Apache-2.0
#include "platform/audio/engine_voice.h"

#include <algorithm>
#include <cmath>

namespace bd {

float EngineResampler::rateForRevs(float revs) {
  // Clamping would let NaN through, so any non-finite value counts as idle. Revs of 0.5 give 0.7 +
  // 1.3 * 0.5 = 1.35.
  if (!std::isfinite(revs)) revs = 0;
  return kIdleRate + (kFullRate - kIdleRate) * std::clamp(revs, 0.0f, 1.0f);
}

void EngineResampler::setClip(const PcmClip* clip) {
  // An empty clip counts as none, which keeps fill() from taking a remainder by zero.
  m_clip = clip && !clip->samples.empty() ? clip : nullptr;
  m_position = 0;
}

void EngineResampler::fill(std::int16_t* out, int frames, int outputRate, float targetRate) {
  if (!m_clip || outputRate <= 0) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, std::int16_t{0});
    return;
  }
  const auto& s = m_clip->samples;
  const double n = static_cast<double>(s.size());
  const double base = static_cast<double>(m_clip->sampleRate) / outputRate;
  const float start = m_rate;
  for (int i = 0; i < frames; ++i) {
    // Reaches the target on the last frame: four frames from 0.7 to 1.1 use 0.8, 0.9, 1.0 and 1.1.
    const float rate = start + (targetRate - start) * (static_cast<float>(i + 1) / static_cast<float>(frames));
    const auto i0 = static_cast<std::size_t>(m_position);
    // Wraps so that the last sample blends into the first.
    const std::size_t i1 = (i0 + 1) % s.size();
    const double frac = m_position - static_cast<double>(i0);
    const double v = s[i0] * (1.0 - frac) + s[i1] * frac;
    const auto sample = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    out[2 * i] = sample;
    out[2 * i + 1] = sample;
    // A 22050 Hz clip on 44100 Hz output has base 0.5, so rate 2 moves one sample per frame.
    m_position += base * rate;
    while (m_position >= n) m_position -= n;
  }
  m_rate = targetRate;
}

}  // namespace bd
