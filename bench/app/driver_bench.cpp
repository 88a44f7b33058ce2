// SPDX-License-Identifier: Apache-2.0
// The driver reading long expressions and lines on the start-up scene: the cost grows in
// proportion to the length (the benchmark reports the fitted complexity).
#include "app/app.h"
#include "app/driver.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"

#include <benchmark/benchmark.h>

namespace {

bd::Driver& driver() {
  static bd::Driver* d = [] {
    bd::log::setEcho(false);
    bd::Device::setHeadless(true);
    bd::registerAllTypes();
    bd::linkPlatformToGame();
    bd::setBuildList(bd::assetsDirectory());
    bd::SceneManager::get().loadNow(*bd::SceneManager::get().entry(0));
    return new bd::Driver();
  }();
  return *d;
}

std::string dotted(const std::string& first, long parts) {
  std::string s = first;
  for (long i = 1; i < parts; ++i) s += ".A";
  return s;
}

// `get A.A.A…`: names nothing, so every prefix could have been an object.
void BM_GetUnknownDottedPath(benchmark::State& state) {
  const std::string line = "get " + dotted("A", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(driver().execute(line, 1));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetUnknownDottedPath)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();

// `get XPromotion.A.A…`: an object, then parts that are not there.
void BM_GetObjectThenDottedParts(benchmark::State& state) {
  const std::string line = "get " + dotted("XPromotion", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(driver().execute(line, 1));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetObjectThenDottedParts)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity();

// An unknown command line of N bytes, echoed back as an excerpt.
void BM_UnknownLongLine(benchmark::State& state) {
  const std::string line(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(bd::Driver::replyLine(driver().execute(line, 1), line, 1));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnknownLongLine)->RangeMultiplier(8)->Range(1 << 10, 1 << 22)->Complexity();

}  // namespace

