#pragma once
// SPDX-License-Identifier: Apache-2.0
// Recording a run and playing it back. GhostSampler turns the bus's pose of every frame into
// samples at a fixed interval of level time (each one blended between the two frames around it,
// so the samples do not depend on the frame rate). GhostTrack gives the pose at any moment of a
// recording: a smooth curve through the samples for the position (Catmull-Rom) and a spherical
// blend for the rotation; a step longer than any bus drives in one interval (a respawn) is a cut.
#include "platform/replay/ghost_file.h"

#include <cstddef>
#include <vector>

namespace bd::replay {

// A step faster than this between two samples (m/s) is a cut, not driving.
constexpr float kCutSpeed = 150.0f;

GhostPose blendPoses(const GhostPose& a, const GhostPose& b, float f);

class GhostSampler {
 public:
  GhostSampler(float interval, std::size_t maxSamples) : m_interval(interval), m_max(maxSamples) {}

  // The pose at `levelTime` seconds (never less than the time before). The first call gives the
  // pose at the start. A call at the same time as the one before replaces that pose: what moved
  // while the clock stood still (a respawn) moved at that moment.
  void add(float levelTime, const GhostPose& pose);
  // The run ends at `levelTime` in `pose`: unless a sample falls there already, one more sample
  // (at the next interval) holds that pose, so playback reaches the end of the run.
  void finish(float levelTime, const GhostPose& pose);
  const std::vector<GhostPose>& samples() const { return m_samples; }
  float interval() const { return m_interval; }
  // More samples than allowed were asked for: the run is too long to keep.
  bool overflowed() const { return m_overflowed; }
  void clear();

 private:
  float m_interval;
  std::size_t m_max;
  std::vector<GhostPose> m_samples;
  bool m_started = false;
  bool m_overflowed = false;
  float m_lastTime = 0.0f;
  GhostPose m_last;
};

class GhostTrack {
 public:
  GhostTrack() = default;
  explicit GhostTrack(GhostRecording recording);

  bool empty() const { return m_recording.samples.empty(); }
  const GhostRecording& recording() const { return m_recording; }
  // Seconds of level time covered by the samples.
  float duration() const;
  // The pose at `levelTime`, held at the first and last samples outside the recording.
  GhostPose poseAt(float levelTime) const;

 private:
  bool cutBetween(std::size_t a, std::size_t b) const;
  GhostRecording m_recording;
};

}  // namespace bd::replay
