// SPDX-License-Identifier: Apache-2.0
// Frames per second and draw calls of the window test scene (tests/window/data/window_scene.json)
// drawn through the scene renderer at 1280x720; run under xvfb-run with software GL. The
// level-sized case adds props to the scene until it holds as many meshes as a full level. The
// reading case measures the cost of reading a level's scene into a frame, without drawing.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/render/scene/scene_render.h"
#include "window_bench_scene.h"

namespace {

struct Display {
  bd::RenderSession session;
  bool ready = false;
};

Display& display() {
  static Display* d = [] {
    auto* out = new Display();
    bd::log::setEcho(false);
    bd::WindowOptions o;
    o.vsync = false;  // measure the drawing, not the display's refresh
    out->ready = out->session.open(o);
    return out;
  }();
  return *d;
}

void frames(benchmark::State& state, int props) {
  Display& d = display();
  if (!d.ready) {
    state.SkipWithError("no window or GL 3.3 context; run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  if (!bd::bench::loadTestScene(props)) {
    state.SkipWithError("the window test scene could not be loaded");
    return;
  }
  bd::SceneRenderer& scene = d.session.scene();
  // Meshes, text and textures are made on the first frame; keep that out of the timing.
  scene.draw();
  d.session.window().swap();
  for (auto _ : state) {
    bd::Runtime::get().frame();
    scene.draw();
    d.session.window().swap();
    glFinish();
  }
  const bd::RenderStats& s = scene.stats();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["mesh_draws"] = s.meshDrawCalls;
  state.counters["shadow_draws"] = s.shadowDrawCalls;
  state.counters["ui_draws"] = s.uiDrawCalls;
  state.counters["culled"] = s.culled;
}

void BM_WindowTestScene(benchmark::State& state) { frames(state, 0); }
BENCHMARK(BM_WindowTestScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// About as many meshes as a full level with its bus: track pieces, props and ramps.
void BM_WindowLevelSizedScene(benchmark::State& state) { frames(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_WindowLevelSizedScene)->Arg(120)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ReadSceneIntoFrame(benchmark::State& state) {
  if (!bd::bench::loadTestScene(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the window test scene could not be loaded");
    return;
  }
  std::size_t meshes = 0;
  for (auto _ : state) {
    bd::SceneFrame f = bd::collectSceneFrame();
    meshes = f.meshes.size();
    benchmark::DoNotOptimize(f);
  }
  state.counters["meshes"] = static_cast<double>(meshes);
}
BENCHMARK(BM_ReadSceneIntoFrame)->Arg(120)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace

