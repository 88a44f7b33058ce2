// SPDX-License-Identifier: Apache-2.0
// The main of every benchmark program: the engine first, so each benchmark finds the platform's
// objects made, and everything it made goes, in order, when the benchmarks end.
#include "platform/engine/engine.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bd::Engine engine;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
