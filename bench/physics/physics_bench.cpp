// SPDX-License-Identifier: Apache-2.0
// Step cost of a 200-body level through the game's world against bare Bullet, and the speed of a
// 30 s bus drive in game seconds per CPU second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "level_worlds.h"

namespace bd::bench {
namespace {

constexpr int kDriveSteps = 1500;  // 30 s of game time

double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Both levels step in turn, one step each per iteration, over the same 30 s of driving; the ratio
// of their step times is the cost of the game's world over Bullet alone.
void BM_LevelStepWorldVsBareBullet(benchmark::State& state) {
  WorldLevel ours;
  BareLevel bare;
  for (int i = 0; i < 50; ++i) {  // let the crates settle on the ground
    ours.step(i);
    bare.step(i);
  }
  double oursTime = 0, bareTime = 0;
  int i = 50;
  for (auto _ : state) {
    double t0 = cpuSeconds();
    ours.step(i);
    double t1 = cpuSeconds();
    bare.step(i);
    double t2 = cpuSeconds();
    oursTime += t1 - t0;
    bareTime += t2 - t1;
    ++i;
  }
  state.counters["world_us"] = oursTime / double(state.iterations()) * 1e6;
  state.counters["bullet_us"] = bareTime / double(state.iterations()) * 1e6;
  state.counters["ratio"] = oursTime / bareTime;
  state.counters["bodies"] = double(ours.world.bodyCount());
}
BENCHMARK(BM_LevelStepWorldVsBareBullet)->Iterations(kDriveSteps)->Unit(benchmark::kMicrosecond);

void BM_LevelStepWorld(benchmark::State& state) {
  WorldLevel level;
  int i = 0;
  for (auto _ : state) level.step(i++ % 100000);
}
BENCHMARK(BM_LevelStepWorld)->Iterations(kDriveSteps)->Unit(benchmark::kMicrosecond);

void BM_LevelStepBareBullet(benchmark::State& state) {
  BareLevel level;
  int i = 0;
  for (auto _ : state) level.step(i++ % 100000);
}
BENCHMARK(BM_LevelStepBareBullet)->Iterations(kDriveSteps)->Unit(benchmark::kMicrosecond);

// One whole 30 s drive per iteration, world set-up included.
void BM_BusDrive30s(benchmark::State& state) {
  double cpu = 0;
  for (auto _ : state) {
    double t0 = cpuSeconds();
    FlatDrive drive;
    for (int i = 0; i < kDriveSteps; ++i) drive.step(i);
    benchmark::DoNotOptimize(drive.world.position(drive.chassis));
    cpu += cpuSeconds() - t0;
  }
  state.counters["game_s_per_cpu_s"] = double(state.iterations()) * kDriveSteps * kStep / cpu;
}
BENCHMARK(BM_BusDrive30s)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bd::bench

