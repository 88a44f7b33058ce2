// SPDX-License-Identifier: Apache-2.0
#include "platform/replay/ghost_track.h"

#include <algorithm>
#include <cmath>

namespace bd::replay {

// Turns poses arriving at uneven frame times into samples at multiples of one interval, and reads
// a pose back for any time from those samples. The sampler carries just the last frame's time and
// pose from call to call, and its sample count is its clock: sample k belongs to time k *
// interval. Playback relies on the same rule, so an index alone gives a sample's time.
GhostPose blendPoses(const GhostPose& a, const GhostPose& b, float f) {
  return {glm::mix(a.position, b.position, f), glm::slerp(a.rotation, b.rotation, f)};
}

// ---- sampling -------------------------------------------------------------------------------------

void GhostSampler::clear() {
  m_samples.clear();
  m_started = false;
  m_overflowed = false;
  m_lastTime = 0.0f;
}

void GhostSampler::add(float t, const GhostPose& pose) {
  if (!std::isfinite(t)) return;
  if (!m_started) {
    m_started = true;
    m_lastTime = t;
    m_last = pose;
  }
  // A time that runs backwards is raised to the last one, so its pose replaces the last pose just
  // below.
  if (t < m_lastTime) t = m_lastTime;
  if (t == m_lastTime) m_last = pose;
  // One long frame can pass several due times. With interval 0.1, three samples kept, last time
  // 0.25 and t 0.45, samples are due at 0.3 and 0.4 and take blends of 0.25 and 0.75.
  for (;;) {
    const float due = static_cast<float>(m_samples.size()) * m_interval;
    if (due > t) break;
    if (m_samples.size() >= m_max) {
      m_overflowed = true;
      break;
    }
    const float span = t - m_lastTime;
    const float f = span > 0.0f ? std::clamp((due - m_lastTime) / span, 0.0f, 1.0f) : 1.0f;
    m_samples.push_back(blendPoses(m_last, pose, f));
  }
  m_lastTime = t;
  m_last = pose;
}

void GhostSampler::finish(float t, const GhostPose& pose) {
  add(t, pose);
  // The time of the newest sample. The small tolerance in the test keeps rounding from adding a
  // second closing sample when the run ends on a sample time.
  const float lastDue = static_cast<float>(m_samples.size()) * m_interval - m_interval;
  if (m_samples.empty() || lastDue + 1e-4f < t) {
    if (m_samples.size() >= m_max) {
      m_overflowed = true;
      return;
    }
    m_samples.push_back(pose);
  }
}

// ---- playing back ---------------------------------------------------------------------------------

GhostTrack::GhostTrack(GhostRecording recording) : m_recording(std::move(recording)) {}

float GhostTrack::duration() const {
  const std::size_t n = m_recording.samples.size();
  return n > 1 ? static_cast<float>(n - 1) * m_recording.interval : 0.0f;
}

bool GhostTrack::cutBetween(std::size_t a, std::size_t b) const {
  const auto& s = m_recording.samples;
  // At an interval of 0.1 s, neighbouring samples may lie up to 15 m apart before the step counts
  // as a cut.
  const float reach = kCutSpeed * m_recording.interval * static_cast<float>(b > a ? b - a : a - b);
  return glm::length(s[b].position - s[a].position) > reach;
}

GhostPose GhostTrack::poseAt(float t) const {
  const auto& s = m_recording.samples;
  if (s.empty()) return {};
  // Written as a negated test so that a NaN time also gives the first sample.
  if (!(t > 0.0f)) return s.front();
  const float at = t / m_recording.interval;
  const auto i = static_cast<std::size_t>(at);
  if (i + 1 >= s.size()) return s.back();
  const float f = at - static_cast<float>(i);
  // Across a cut the bus jumps, as it did in the run.
  if (cutBetween(i, i + 1)) return f < 1.0f ? s[i] : s[i + 1];
  // The neighbours shape the curve; one beyond a cut (or an end) is stood in for by carrying the
  // step on in a straight line, so the curve neither swings nor slows there.
  const Vec3& p1 = s[i].position;
  const Vec3& p2 = s[i + 1].position;
  const Vec3 p0 = (i > 0 && !cutBetween(i - 1, i)) ? s[i - 1].position : 2.0f * p1 - p2;
  const Vec3 p3 = (i + 2 < s.size() && !cutBetween(i + 1, i + 2)) ? s[i + 2].position : 2.0f * p2 - p1;
  const float f2 = f * f, f3 = f2 * f;
  const Vec3 position = 0.5f * ((2.0f * p1) + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                                (3.0f * p1 - p0 - 3.0f * p2 + p3) * f3);
  return {position, glm::slerp(s[i].rotation, s[i + 1].rotation, f)};
}

}  // namespace bd::replay
