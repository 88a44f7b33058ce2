// SPDX-License-Identifier: Apache-2.0
// The worst frame of the game's start-up scene while the services server stalls a fetch and serves
// an archive, against the worst frame of the same scene with no server at all. A fetch or a download
// runs on the net workers, so the two worst frames should match.
#include "app/app.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/net/web_request.h"
#include "platform/services/remote_services.h"
#include "remote/remote_config.h"
#include "support/game_fixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

void worstFrame(benchmark::State& state, bool withServer) {
  bd::test::registerGame();
  const fs::path data = fs::temp_directory_path() / "bd-remote-bench-data";
  const fs::path served = fs::temp_directory_path() / "bd-remote-bench-served";
  bd::ServicesServerProcess server;
  double worst = 0.0, total = 0.0;
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bd::test::resetGameWorld();
    bd::resetRemoteServicesForTests();
    bd::RemoteConfig::is_initialized = false;
    fs::remove_all(data);
    fs::remove_all(served);
    fs::create_directories(served / "promotion");
    std::ofstream(served / "remote_config.json") << R"({"parameters": {"KVT021_interstitial_countdown": 30}})";
    std::ofstream(served / "answers.json") << R"({"/remote_config.json": {"delaySeconds": 2}})";
    std::ofstream(served / "promotion" / "org.busdrive.game.zip") << std::string(4u << 20, 'z');
    bd::Device::setDataDirectory(data);
    bd::setBuildList(bd::assetsDirectory());
    if (withServer) {
      std::string error;
      server.start(served, error);
      bd::ServicesAddress::setForThisRun(server.address());
    }
    bd::RemoteConfigService::get().timeoutSeconds = 1.0;
    bd::SceneManager::get().loadNow(*bd::SceneManager::get().entry(0));
    state.ResumeTiming();
    for (int f = 0; f < 180; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      bd::Runtime::get().frame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, ms);
      total += ms;
      ++frames;
    }
    state.PauseTiming();
    server.stop();
    state.ResumeTiming();
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["mean_frame_ms"] = frames ? total / frames : 0.0;
}

void BM_WorstFrame_NoServer(benchmark::State& s) { worstFrame(s, false); }
void BM_WorstFrame_StallingServer(benchmark::State& s) { worstFrame(s, true); }
BENCHMARK(BM_WorstFrame_NoServer)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstFrame_StallingServer)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

