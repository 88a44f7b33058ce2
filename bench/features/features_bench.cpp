// SPDX-License-Identifier: Apache-2.0
// The ghost's share of a headless frame of simple level 1, driven by the autopilot:
// - BM_LevelFrame: the whole frame (logic, physics, the vehicle, every behaviour);
// - BM_GhostRecording: the recorder's work of a frame (the bus's pose, the samples at the
//   interval), at most 2 % of the frame;
// - BM_GhostPlayback: the ghost's work of a frame (the pose of the best run at this moment, the
//   ghost bus moved there), at most 5 % of the frame.
// Each of the two runs with its behaviour taken out of the frame and called on its own, timed
// alone; "share_of_frame" is its time over BM_LevelFrame's.
#include "game_setup.h"

#include "level/level_extras.h"
#include "level/main_script.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace bd;
using Clock = std::chrono::steady_clock;

double g_frameSeconds = 0;  // BM_LevelFrame's mean

// A data folder of the benchmark's own, with a best run of level 5 in it (twenty seconds driven).
bool withBestRun() {
  static const bool ready = [] {
    static const auto dir = std::filesystem::temp_directory_path() / ("busdrive-features-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    Device::setDataDirectory(dir);
    if (!bench::startLevel(5)) return false;
    for (int i = 0; i < 60 * 20; ++i) Runtime::get().frame();
    MainScript::Instance()->OnLevelComplete(1);
    Runtime::get().frame();
    return true;
  }();
  return ready;
}

// The level again, a few seconds in, with the ghost of the best run racing it.
bool driving() {
  if (!withBestRun() || !bench::startLevel(5)) return false;
  for (int i = 0; i < 60 * 3; ++i) Runtime::get().frame();
  return true;
}

void BM_LevelFrame(benchmark::State& state) {
  if (!driving()) return state.SkipWithError("level 5 did not start");
  for (auto _ : state) Runtime::get().frame();
  g_frameSeconds = 0;
  // The mean over a fresh run of the same frames, for the shares below.
  const int n = 600;
  const auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) Runtime::get().frame();
  g_frameSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / n;
  state.counters["frame_us"] = g_frameSeconds * 1e6;
}
BENCHMARK(BM_LevelFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Runs frames with the behaviour out of the frame's own calls and times its late-frame work
// alone; puts its share of a frame in the counters.
template <class B>
void timeAlone(benchmark::State& state, B& behaviour) {
  double alone = 0;
  behaviour.setEnabled(false);
  for (auto _ : state) {
    Runtime::get().frame();
    const auto a = Clock::now();
    behaviour.onLateFrame();
    const double s = std::chrono::duration<double>(Clock::now() - a).count();
    alone += s;
    state.SetIterationTime(s);
  }
  behaviour.setEnabled(true);
  if (g_frameSeconds > 0)
    state.counters["share_of_frame_pct"] = 100.0 * alone / static_cast<double>(state.iterations()) / g_frameSeconds;
}

void BM_GhostRecording(benchmark::State& state) {
  if (!driving()) return state.SkipWithError("level 5 did not start");
  auto* recorder = findObjectOfType<BestRunRecorder>(true);
  if (!recorder || !recorder->recording()) return state.SkipWithError("the run is not being recorded");
  const int before = recorder->sampleCount();
  timeAlone(state, *recorder);
  state.counters["samples"] = recorder->sampleCount() - before;
}
BENCHMARK(BM_GhostRecording)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GhostPlayback(benchmark::State& state) {
  if (!driving()) return state.SkipWithError("level 5 did not start");
  auto* player = findObjectOfType<GhostPlayer>(true);
  if (!player || !player->shown()) return state.SkipWithError("no ghost is racing");
  timeAlone(state, *player);
}
BENCHMARK(BM_GhostPlayback)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

