// SPDX-License-Identifier: Apache-2.0
// Simple level 1 drawn at 1280x720 while the autopilot drives it, once with each bus: frames per
// second, draw calls (all, and the meshes of the main pass) and triangles per frame, and what the
// bus itself adds (its model's triangles and the draws of its parts). Run under
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/buses/bus_render_bench
#include "game_setup.h"

#include "level/main_script.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/model_renderer.h"
#include "platform/render/scene/render_session.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace {

// The bus's own model: triangles and draws of the parts that show.
void busShare(benchmark::State& state) {
  bd::MainScript* ms = bd::MainScript::Instance();
  bd::SceneObject* bus = ms ? ms->Player.get() : nullptr;
  if (!bus) return;
  double triangles = 0, draws = 0;
  std::vector<bd::SceneObject*> todo{bus};
  while (!todo.empty()) {
    bd::SceneObject* o = todo.back();
    todo.pop_back();
    if (!o->activeInHierarchy()) continue;
    if (auto* mr = o->getBehaviour<bd::ModelRenderer>(); mr && mr->model.model) {
      triangles += double(mr->model.model->triangleCount(mr->model.node));
      draws += double(mr->model.model->meshCount(mr->model.node));
    }
    for (const auto& c : o->children()) todo.push_back(c.get());
  }
  state.counters["bus_triangles"] = triangles;
  state.counters["bus_draws"] = draws;
}

void BM_LevelWithBus(benchmark::State& state) {
  static bd::RenderSession session;
  bd::WindowOptions o;
  o.vsync = false;  // measure the drawing, not the display's refresh
  if (!session.isOpen() && !session.open(o)) {
    state.SkipWithError("no window or GL 3.3 context; run under xvfb-run");
    return;
  }
  if (!bd::bench::startLevel(5, int(state.range(0)))) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  for (int i = 0; i < 300; ++i) bd::Runtime::get().frame();  // under way, the start-up adverts gone
  session.scene().draw();
  session.window().swap();
  double draws = 0, meshes = 0, triangles = 0;
  for (auto _ : state) {
    bd::Runtime::get().frame();
    session.scene().draw();
    session.window().swap();
    glFinish();
    const bd::RenderStats& s = session.scene().stats();
    draws += s.drawCalls;
    meshes += s.meshDrawCalls;
    triangles += double(s.triangles);
  }
  const double n = double(state.iterations());
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = draws / n;
  state.counters["mesh_draws"] = meshes / n;
  state.counters["triangles"] = triangles / n;
  busShare(state);
}
BENCHMARK(BM_LevelWithBus)->DenseRange(0, 8)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

