// SPDX-License-Identifier: Apache-2.0
// Levels 5, 6 and 0 played in turn in one process, 400 loads, as a player who keeps playing.
// Loading and unloading levels must leave the frame cost and the resident memory where they
// were: the counters give both after the first load, the fourth (the first once every level has
// been played) and the 400th, all three of level 5 (goal: the 400th within 5 % of the fourth).
// Frame cost is the median over the load's frames past its first second, so that a hiccup of a
// shared machine does not stand for the game.
#include "../game/game_setup.h"

#include "platform/core/runtime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLevels[] = {5, 6, 0};
constexpr int kLoads = 400;
constexpr int kFramesPerLoad = 420;  // 7 s of driving with the autopilot
constexpr int kSettle = 60;          // frames left out of the measure after a load

// Plays one load; returns the median cost of its frames, microseconds (negative on failure).
double playOnce(int level) {
  if (!bd::bench::startLevel(level)) return -1;
  std::vector<double> us;
  us.reserve(kFramesPerLoad);
  for (int f = 0; f < kFramesPerLoad; ++f) {
    const auto t0 = Clock::now();
    bd::Runtime::get().frame();
    if (f >= kSettle) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::nth_element(us.begin(), us.begin() + us.size() / 2, us.end());
  return us[us.size() / 2];
}

void BM_LongPlay(benchmark::State& state) {
  for (auto _ : state) {
    for (int load = 1; load <= kLoads; ++load) {
      const double us = playOnce(kLevels[(load - 1) % 3]);
      if (us < 0) {
        state.SkipWithError("the level could not be started");
        return;
      }
      // The first load of each level fills what is made once (the levels' pictures, the bus's
      // looks); the fourth, the same level as the first and the last, is play as it goes on.
      if (load == 1 || load == 4 || load == kLoads) {
        const std::string at = "_load" + std::to_string(load);
        state.counters["frame_us" + at] = us;
        state.counters["rss_mb" + at] = bd::bench::residentMB();
      }
    }
  }
}
BENCHMARK(BM_LongPlay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

