// SPDX-License-Identifier: Apache-2.0
// Every level drawn at 1280x720 while the autopilot drives it, at the quality this GL starts with
// (second argument 0) and at the full look (1): frames per second (goal at least 60, and 30 on two
// cores), draw calls per frame (goal at most 100), processor time per frame and
// resident memory with where it lies (goal at most 120 MB while the heaviest level is played; run
// that level alone, e.g. --benchmark_filter='Rendering/13/', since memory given back by earlier
// levels stays counted). Run under
// xvfb-run -a -s "-screen 0 1280x720x24" with software GL.
#include "game_setup.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/scene/render_session.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Where the resident memory lies, from /proc/self/smaps: the GL driver's code and data (software
// GL compiles shaders with LLVM), the other libraries and the program, and memory taken at run
// time (the heap, the driver's textures and buffers, the game's objects), in MB.
struct ResidentParts {
  double driverFiles = 0, otherFiles = 0, anonymous = 0;
};

ResidentParts residentParts() {
  ResidentParts parts;
  std::ifstream in("/proc/self/smaps");
  std::string line, name;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      std::string field;
      name.clear();
      for (int i = 0; i < 4 && words >> field; ++i) {
      }
      std::getline(words >> std::ws, name);
    } else if (first == "Rss:") {
      double kb = 0;
      words >> kb;
      const double mb = kb / 1024.0;
      if (name.empty() || name.front() == '[') parts.anonymous += mb;
      else if (name.find("LLVM") != std::string::npos || name.find("dri") != std::string::npos ||
               name.find("gallium") != std::string::npos || name.find("libGL") != std::string::npos ||
               name.find("glapi") != std::string::npos)
        parts.driverFiles += mb;
      else parts.otherFiles += mb;
    }
  }
  return parts;
}

void BM_LevelRendering(benchmark::State& state) {
  static bd::RenderSession session;
  bd::WindowOptions o;
  o.vsync = false;  // measure the drawing, not the display's refresh
  if (!session.isOpen() && !session.open(o)) {
    state.SkipWithError("no window or GL 3.3 context; run under xvfb-run");
    return;
  }
  if (!bd::bench::startLevel(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  // The second argument: 0 the quality this GL starts with, 1 the full look (high, full scale,
  // no anti-aliasing), to see what the quality level saves.
  bd::Renderer& renderer = session.scene().renderer();
  renderer.setQuality(state.range(1) == 0 ? renderer.automaticQuality() : bd::RenderQuality{true, 1.0f, bd::AntiAliasing::None});
  for (int i = 0; i < 600; ++i) bd::Runtime::get().frame();  // the start-up adverts have closed, the bus is on its way
  session.scene().draw();
  session.window().swap();
  double maxDraws = 0;
  // The whole process's processor time (every thread: the software GL driver draws on its own
  // threads) per frame: a figure that holds when the machine is busy and wall time is not.
  timespec cpuStart{}, cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  for (auto _ : state) {
    bd::Runtime::get().frame();
    session.scene().draw();
    session.window().swap();
    glFinish();
    maxDraws = std::max<double>(maxDraws, session.scene().stats().drawCalls);
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  const double cpuMs = (double(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6);
  state.counters["cpu_ms_per_frame"] = cpuMs / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = session.scene().stats().drawCalls;
  state.counters["max_draw_calls"] = maxDraws;
  const bd::RenderStats& last = session.scene().stats();
  state.counters["shadow_draws"] = last.shadowDrawCalls;
  state.counters["mesh_draws"] = last.meshDrawCalls;
  state.counters["ui_draws"] = last.uiDrawCalls;
  state.counters["triangles"] = static_cast<double>(last.triangles);
  state.counters["resident_MB"] = bd::bench::residentMB();
  const ResidentParts parts = residentParts();

  state.counters["driver_files_MB"] = parts.driverFiles;
  state.counters["other_files_MB"] = parts.otherFiles;
  state.counters["anon_MB"] = parts.anonymous;
  // The game's own memory: resident less the GL driver's mapped files (goal: at most 80 MB on the
  // heaviest level).
  state.counters["own_MB"] = bd::bench::residentMB() - parts.driverFiles;
  const bd::RenderQuality& q = session.scene().renderer().quality();
  state.counters["quality_high"] = q.high ? 1 : 0;
  state.counters["scale"] = q.scale;
  state.counters["anti_aliasing"] = static_cast<double>(q.antiAliasing);
  const bd::RenderMemory gpu = session.scene().renderer().memory();
  state.counters["textures_MB"] = static_cast<double>(gpu.textureBytes) / (1 << 20);
  state.counters["text_MB"] = static_cast<double>(gpu.textBytes) / (1 << 20);
  state.counters["meshes_MB"] = static_cast<double>(gpu.meshBytes) / (1 << 20);
  state.counters["targets_MB"] = static_cast<double>(gpu.targetBytes) / (1 << 20);
}
BENCHMARK(BM_LevelRendering)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {0, 1}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

