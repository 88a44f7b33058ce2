// Every level drawn at 1280x720 while the autopilot drives it: frames per second (goal at least
// 60), draw calls per frame (goal at most 150) and resident memory (goal at most 150 MB while the
// heaviest level is played; run that level alone, e.g. --benchmark_filter='Rendering/13$', since
// memory given back by earlier levels stays counted). Run under
// xvfb-run -a -s "-screen 0 1280x720x24" with software GL.
#include "game_setup.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/render/scene/render_session.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace {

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
  for (int i = 0; i < 600; ++i) bd::Runtime::get().frame();  // the start-up adverts have closed, the bus is on its way
  session.scene().draw();
  session.window().swap();
  double maxDraws = 0;
  for (auto _ : state) {
    bd::Runtime::get().frame();
    session.scene().draw();
    session.window().swap();
    glFinish();
    maxDraws = std::max<double>(maxDraws, session.scene().stats().drawCalls);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = session.scene().stats().drawCalls;
  state.counters["max_draw_calls"] = maxDraws;
  const bd::RenderStats& last = session.scene().stats();
  state.counters["shadow_draws"] = last.shadowDrawCalls;
  state.counters["mesh_draws"] = last.meshDrawCalls;
  state.counters["ui_draws"] = last.uiDrawCalls;
  state.counters["triangles"] = static_cast<double>(last.triangles);
  state.counters["resident_MB"] = bd::bench::residentMB();
}
BENCHMARK(BM_LevelRendering)->DenseRange(0, 14)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
