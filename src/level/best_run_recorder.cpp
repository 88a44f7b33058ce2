// SPDX-License-Identifier: Apache-2.0
#include "level/best_run_recorder.h"

#include "level/ghost_store.h"
#include "level/main_script.h"
#include "level/run_state.h"
#include "level/time_system.h"
#include "platform/core/log.h"
#include "progress/best_times.h"
#include "progress/data_storage.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// Samples the bus's pose on late frames until the level completes, then offers the run's time and,
// if it is accepted, saves the samples as a ghost. onFirstActive fixes the level, run class and
// sampling step that the later steps rely on. From there m_started and m_done lead from waiting
// through recording to finished, and finish() is entered only from onLateFrame.
replay::GhostPose poseOf(const SceneObject& bus) {
  replay::GhostPose p;
  bus.transform().worldPose(p.position, p.rotation);
  return p;
}

}  // namespace

void BestRunRecorder::onFirstActive() {
  m_newBest = false;
  m_level = DataStorage::current_level;
  m_class = best_times::currentRunClass();
  // The clamped step, not the raw interval, both drives the sampler and sizes its sample limit.
  const float step = std::clamp(interval, replay::kMinInterval, replay::kMaxInterval);
  // Room for the longest run a best time may be.
  m_sampler = replay::GhostSampler(step, std::min(replay::kMaxSamples,
                                                  static_cast<std::size_t>(best_times::kLongestRun / step) + 2));
  m_started = m_done = false;
  if (m_class.empty()) log::info("best run: these choices time no level; nothing is recorded");
}

void BestRunRecorder::onLateFrame() {
  // With an empty run class every frame ends here, so no time is offered either.
  if (m_done || m_class.empty()) return;
  SceneObject* bus = run_state::bus();
  if (!bus) return;
  const replay::GhostPose pose = poseOf(*bus);
  if (DataStorage::level_complete) {
    // The pose at the completion closes the run (the clock stopped there).
    if (m_started) m_sampler.finish(run_state::levelTime(), pose);
    return finish();
  }
  if (!m_started) {
    // Until the clock first runs, the bus stands at the start: that is the first sample.
    if (!TimeSystem::running() || !run_state::running()) {
      // Overwritten on each waiting frame, so the pose later added at time 0 is the last one seen
      // before the clock ran.
      m_beforeStart = pose;
      return;
    }
    m_started = true;
    m_sampler.add(0.0f, m_beforeStart);
  }
  m_sampler.add(run_state::levelTime(), pose);
}

void BestRunRecorder::finish() {
  // Set before the early returns below, so a completion is handled once even when nothing was
  // recorded.
  m_done = true;
  if (!m_started) return;
  const float runTime = run_state::levelTime();
  m_newBest = best_times::offer(m_level, m_class, runTime);
  if (!m_newBest) return;
  log::info("best run: a new best time on level " + std::to_string(m_level) + " (" + m_class + "): " +
            best_times::text(runTime));
  // The best time stands even when its ghost is not saved: too long a run, or fewer than two
  // samples.
  if (m_sampler.overflowed() || m_sampler.samples().size() < 2) return;
  replay::GhostRecording r;
  r.level = m_level;
  r.vehicle = DataStorage::current_vehicle;
  r.runClass = m_class;
  r.interval = m_sampler.interval();
  r.runTime = runTime;
  r.samples = m_sampler.samples();
  ghost_store::save(r);
}

void BestRunRecorder::describe(TypeBuilder<BestRunRecorder>& t) {
  t.field("interval", &BestRunRecorder::interval)
      .property("sampleCount", &BestRunRecorder::sampleCount)
      .property("recording", &BestRunRecorder::recording)
      .property("newBest", &BestRunRecorder::newBest);
}

}  // namespace bd
