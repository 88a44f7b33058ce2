#pragma once
// SPDX-License-Identifier: Apache-2.0
// The engine sound: a looping clip read at a speed that follows the revs, so the hum's pitch
// rises and falls with them. Pure (no device); the audio device runs it on its mixing thread.
#include <cstdint>

#include "platform/audio/audio_clip.h"

namespace bd {

class EngineResampler {
 public:
  // Playback speed at idle (revs 0) and at full revs (revs 1).
  static constexpr float kIdleRate = 0.7f;
  static constexpr float kFullRate = 2.0f;
  static float rateForRevs(float revs);

  void setClip(const PcmClip* clip);
  const PcmClip* clip() const { return m_clip; }
  // Writes `frames` stereo frames of 16-bit samples at `outputRate` Hz, moving from the current
  // speed to `targetRate` across the block so changes do not click. Silence without a clip.
  void fill(std::int16_t* stereo, int frames, int outputRate, float targetRate);
  float currentRate() const { return m_rate; }
  double position() const { return m_position; }

 private:
  const PcmClip* m_clip = nullptr;
  double m_position = 0;  // in clip samples
  float m_rate = kIdleRate;
};

}  // namespace bd
