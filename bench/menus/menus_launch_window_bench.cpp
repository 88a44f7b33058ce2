// SPDX-License-Identifier: Apache-2.0
// Launch to the first frame of the main menu on a returning player's data (consent answered), in
// a window on whatever GL the display offers (software GL under xvfb-run). Each iteration starts
// this program again as its own process, which runs the game as `busdrive` does and quits right
// after the main menu's first frame is drawn: the iteration time is the whole process, from its
// start to its exit. Counted from the process's start (the moment it is spawned: loading the
// program and its libraries and the static set-up included): `menu_ms` to the main menu's first
// frame (goal: at most the start-up scene's `LoadingWaitTime`, `wait_ms`, plus 150 ms) and
// `first_frame_ms` to the first frame shown, of the start-up scene (goal at most 200 ms). Counted
// from main(): `in_process_ms` to the main menu and `started_ms` to the start-up scene loaded,
// before the window opens.
// Run under a virtual display: xvfb-run -a -s "-screen 0 1280x720x24" ./menus_launch_window_bench
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "menus/user_consent.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildFlag = "--launch-once";

// The game in a window until the main menu's first frame is on screen. `spawned` is when the
// parent started this process (the monotonic clock is the same for both).
int launchOnce(const fs::path& dir, Clock::time_point started, Clock::time_point spawned) {
  bd::Options o;
  o.dataDir = dir;
  bd::App app(o);
  if (!app.start()) return 2;
  auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); };
  auto sinceSpawn = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - spawned).count(); };
  const double startedMs = since();
  double waitMs = 0;
  if (auto* c = bd::findObjectOfType<bd::UserConsent>(true)) waitMs = c->LoadingWaitTime * 1000.0;
  bd::Runtime& rt = bd::Runtime::get();
  auto commit = rt.onEndOfFrame;
  int menuFrames = 0;
  double ms = -1, firstMs = -1, menuMs = -1;
  // The main menu becomes the scene at the end of a frame and is first drawn in the next.
  rt.onEndOfFrame = [&] {
    if (commit) commit();
    if (firstMs < 0) firstMs = sinceSpawn();
    if (bd::SceneManager::get().activeScene()->name() == "MainMenu" && ++menuFrames == 2) {
      ms = since();
      menuMs = sinceSpawn();
      bd::Device::quit();
    }
  };
  const int code = app.runWindow();
  app.shutdown();
  std::ofstream(dir / "launch_ms") << ms << ' ' << firstMs << ' ' << startedMs << ' ' << waitMs << ' ' << menuMs;
  return code == 0 && ms >= 0 ? 0 : 1;
}

// A returning player's data folder.
fs::path returningPlayerData() {
  char tmpl[] = "/tmp/busdrive-launch-bench-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  bd::SettingsStore& s = bd::SettingsStore::instance();
  s.open(dir / "settings.db");
  s.setInt("UserConsent", 1);
  s.setInt("NoAdsAllow", 0);
  s.setInt("initReward", 1);
  s.setInt("DailyCalendar.Claimed", 1);
  s.setString("DailyCalendar.Date", "2099-01-01");
  s.close();
  return dir;
}

void BM_LaunchToMainMenu(benchmark::State& state) {
  const fs::path dir = returningPlayerData();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  double inProcess = 0, firstFrame = 0, started = 0, wait = 0, menu = 0;
  for (auto _ : state) {
    fs::remove(dir / "launch_ms");
    const std::string d = dir.string();
    const auto t0 = Clock::now();
    const std::string spawned = std::to_string(t0.time_since_epoch().count());
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(kChildFlag), const_cast<char*>(d.c_str()),
                    const_cast<char*>(spawned.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not reach the main menu in a window (run under xvfb-run)");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    double ms = -1, first = -1, up = -1, w = 0, m = -1;
    std::ifstream(dir / "launch_ms") >> ms >> first >> up >> w >> m;
    inProcess += ms;
    menu += m;
    firstFrame += first;
    started += up;
    wait += w;
  }
  state.counters["in_process_ms"] = benchmark::Counter(inProcess, benchmark::Counter::kAvgIterations);
  state.counters["first_frame_ms"] = benchmark::Counter(firstFrame, benchmark::Counter::kAvgIterations);
  state.counters["started_ms"] = benchmark::Counter(started, benchmark::Counter::kAvgIterations);
  state.counters["wait_ms"] = benchmark::Counter(wait, benchmark::Counter::kAvgIterations);
  state.counters["menu_ms"] = benchmark::Counter(menu, benchmark::Counter::kAvgIterations);
  // What the goal allows: the start-up scene's own wait and 150 ms.
  state.counters["menu_goal_ms"] = benchmark::Counter(wait + 150.0 * double(state.iterations()), benchmark::Counter::kAvgIterations);
  fs::remove_all(dir);
}
BENCHMARK(BM_LaunchToMainMenu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  const auto started = Clock::now();
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0)
    return launchOnce(argv[2], started, Clock::time_point(Clock::duration(std::stoll(argv[3]))));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
