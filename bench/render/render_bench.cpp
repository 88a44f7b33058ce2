// SPDX-License-Identifier: Apache-2.0
// Frames per second of the renderer's test scene at 1280x720 (run under xvfb-run with software GL),
// with the draw calls each frame costs. The level-sized case adds a hundred props to the scene.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "test_scene.h"

namespace {

struct Display {
  bd::Window window;
  bd::Renderer renderer;
  std::unique_ptr<bd::testing::TestScene> scene;
  bool ready = false;
};

Display& display() {
  static Display* d = [] {
    auto* out = new Display();
    bd::log::setEcho(false);
    bd::WindowOptions o;
    o.vsync = false;  // measure the renderer, not the display's refresh
    if (!out->window.create(o)) return out;
    int w = 0, h = 0;
    out->window.drawableSize(w, h);
    if (!out->renderer.init(w, h)) return out;
    out->scene = std::make_unique<bd::testing::TestScene>(out->renderer);
    out->ready = true;
    return out;
  }();
  return *d;
}

void frames(benchmark::State& state, int extraProps) {
  Display& d = display();
  if (!d.ready) {
    state.SkipWithError("no window or GL 3.3 context; run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  float t = 0;
  // Text and textures are made on the first frame; keep that out of the timing.
  d.scene->draw(t, extraProps);
  d.window.swap();
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    d.scene->draw(t, extraProps);
    d.window.swap();
    glFinish();
  }
  const bd::RenderStats& s = d.renderer.stats();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["mesh_draws"] = s.meshDrawCalls;
  state.counters["shadow_draws"] = s.shadowDrawCalls;
  state.counters["ui_draws"] = s.uiDrawCalls;
  state.counters["triangles"] = static_cast<double>(s.triangles);
}

void BM_TestSceneFrame(benchmark::State& state) { frames(state, 0); }
void BM_LevelSizedFrame(benchmark::State& state) { frames(state, static_cast<int>(state.range(0))); }

BENCHMARK(BM_TestSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LevelSizedFrame)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

