// SPDX-License-Identifier: Apache-2.0
// The menus in a window at 1280 x 720 on whatever GL the display offers (software GL under
// xvfb-run): frames per second and draw calls (goal at most 100) of each front-door screen, and the time from a press to the new
// scene's first frame for each scene change the front door makes. The loading screen's load of
// the gameplay scene is measured on its own.
// Run under a virtual display: xvfb-run -a -s "-screen 0 1280x720x24" ./menus_window_bench
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "level/main_script.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"
#include "menu_session.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace {

using bd::bench::MenuSession;
using Clock = std::chrono::steady_clock;

MenuSession* session() {
  static MenuSession* s = [] {
    auto* m = new MenuSession();
    return m->open() ? m : nullptr;
  }();
  return s;
}

bool press(const char* path) {
  bd::SceneObject* o = bd::findObject(path);
  bd::Button* b = o ? o->getBehaviour<bd::Button>() : nullptr;
  return b && bd::UiSystem::press(*b);
}

// Frames per second of a screen: `index` loaded, `prepare` run, then frames drawn.
void screenFps(benchmark::State& state, int index, const std::function<void()>& prepare) {
  MenuSession* s = session();
  if (!s) return state.SkipWithError("no window or GL 3.3 context; run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
  if (!s->load(index)) return state.SkipWithError("the scene did not load");
  if (prepare) prepare();
  for (int i = 0; i < 3; ++i) s->frame();  // texts and textures are made on the first frames
  const bd::RenderStats& stats = s->session().scene().stats();
  int most = 0;
  for (auto _ : state) {
    s->frame();
    glFinish();
    most = std::max(most, stats.drawCalls);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["max_draw_calls"] = most;
  state.counters["ui_draws"] = stats.uiDrawCalls;
  state.counters["mesh_draws"] = stats.meshDrawCalls;
}

// A new player's start-up scene: the consent question waits for an answer.
void BM_ConsentScreen(benchmark::State& state) {
  bd::SettingsStore& store = bd::SettingsStore::instance();
  if (session()) {
    store.deleteKey("UserConsent");
    store.deleteKey("NoAdsAllow");
  }
  screenFps(state, 0, {});
  bd::bench::returningPlayer();
}
void BM_MainMenu(benchmark::State& state) { screenFps(state, 1, {}); }
void BM_MainMenuSettings(benchmark::State& state) {
  screenFps(state, 1, [] { press("Canvas/MainMenuPanal/SettingsButton"); });
}
void BM_MainMenuCalendar(benchmark::State& state) {
  screenFps(state, 1, [] { press("Canvas/MainMenuPanal/DailyButton"); });
}
// The other screens of the front door by build index: mode selection, level selection, the
// garage, difficulty and environment, and the loading screen (its first frames, while the level
// loads behind it).
void BM_FrontDoorScreen(benchmark::State& state) { screenFps(state, static_cast<int>(state.range(0)), {}); }
BENCHMARK(BM_FrontDoorScreen)->DenseRange(2, 5)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FrontDoorScreen)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ConsentScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MainMenuSettings)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MainMenuCalendar)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// From a press (or the start of a load) to the first frame of the scene it leads to.
void sceneChange(benchmark::State& state, int from, const std::function<void()>& act, const std::string& to) {
  MenuSession* s = session();
  if (!s) return state.SkipWithError("no window or GL 3.3 context; run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
  for (auto _ : state) {
    if (!s->load(from)) return state.SkipWithError("the first scene did not load");
    for (int i = 0; i < 3; ++i) s->frame();
    const auto t0 = Clock::now();
    act();
    const bool arrived = s->framesUntilScene(to);
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    if (!arrived) return state.SkipWithError(("never reached " + to).c_str());
  }
}

void BM_PlayToModeSelection(benchmark::State& state) {
  sceneChange(state, 1, [] { press("Canvas/MainMenuPanal/PlayButton"); }, "ModeSelection");
}
void BM_HomeFromALevel(benchmark::State& state) {
  bd::DataStorage::current_level = 5;
  sceneChange(state, 7, [] {
    if (bd::MainScript* m = bd::MainScript::Instance()) m->HomeButton(false);
  }, "MainMenu");
}
void BM_MainMenuAgain(benchmark::State& state) {
  sceneChange(state, 1, [] { bd::SceneManager::get().loadScene("MainMenu"); }, "MainMenu");
}
BENCHMARK(BM_PlayToModeSelection)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_HomeFromALevel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_MainMenuAgain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The loading screen, reported apart: from the load of the loading scene (as the garage's or the
// environment screen's Next asks for it) through its asynchronous load of "GamePlay" to the first
// frame of the level.
void BM_LoadingIntoGamePlay(benchmark::State& state) {
  bd::DataStorage::current_level = static_cast<int>(state.range(0));
  sceneChange(state, 1, [] { bd::SceneManager::get().loadScene(6); }, "GamePlay");
}
BENCHMARK(BM_LoadingIntoGamePlay)->Arg(5)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

