#pragma once
// SPDX-License-Identifier: Apache-2.0
// BestRunRecorder, on the gameplay canvas: records the run being driven (the bus's pose at a fixed
// interval of level time, from the start to the completion) and, when the level is completed,
// offers the run's time to the level's best times; a new best time keeps the recording as the
// level's ghost for later runs. A run that fails, or is left, keeps nothing.
#include "platform/core/registry.h"
#include "platform/replay/ghost_track.h"

#include <string>

namespace bd {

class BestRunRecorder : public Behaviour {
 public:
  float interval = 0.1f;  // seconds of level time between samples

  // Whether the run just completed set a new best time (for the complete panel).
  bool newBest() const { return m_newBest; }
  int sampleCount() const { return static_cast<int>(m_sampler.samples().size()); }
  bool recording() const { return m_started && !m_done; }

  void onFirstActive() override;
  void onLateFrame() override;
  static void describe(TypeBuilder<BestRunRecorder>& t);

 private:
  void finish();
  replay::GhostSampler m_sampler{0.1f, 1};
  std::string m_class;
  int m_level = -1;
  bool m_started = false;
  bool m_done = false;
  bool m_newBest = false;
  replay::GhostPose m_beforeStart;
};

}  // namespace bd
