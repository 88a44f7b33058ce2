// SPDX-License-Identifier: Apache-2.0
// Headless figures of the levels, driven by the autopilot:
// - frame cost (logic, physics and the vehicle) of every level over a minute of driving against
//   the bare Bullet copy of the same level (bench/support/bare_copy.h) driving the same route in
//   step with it; bench/game/frame_instructions.py counts the same in instructions;
// - simulation speed: game seconds per second of wall time over the whole drive of simple level 1;
// - loading the gameplay scene with all fifteen levels against parsing its files with
//   nlohmann::json alone.
#include "bare_copy.h"
#include "platform/engine/engine.h"
#include "game_setup.h"

#include "app/app.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/components/physics_components.h"
#include "platform/store/settings_store.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "platform/vehicle/vehicle_dynamics.h"
#include "level/main_script.h"
#include "progress/data_storage.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>

namespace bd::bench {
void measuredGameFrame();
void measuredBareSteps(BareCopy& bare, int steps);
}  // namespace bd::bench

namespace {

using Clock = std::chrono::steady_clock;
using namespace bd;

phys::BodyId busBody() {
  MainScript* ms = MainScript::Instance();
  SceneObject* bus = ms ? ms->Player.get() : nullptr;
  Rigidbody* rb = bus ? bus->getBehaviour<Rigidbody>() : nullptr;
  return rb ? rb->body() : phys::kNoBody;
}

const vehicle::VehicleDynamics* busDynamics() {
  MainScript* ms = MainScript::Instance();
  SceneObject* bus = ms ? ms->Player.get() : nullptr;
  VehicleController* vc = bus ? bus->getBehaviour<VehicleController>() : nullptr;
  return vc ? vc->dynamics() : nullptr;
}

constexpr int kWarmFrames = 60;        // the level's first second, before the copy is made
constexpr int kMeasuredFrames = 3600;  // a minute of the autopilot's driving

}  // namespace

// Out of line and outside the anonymous namespace, so that an instruction count can take each of
// them alone by name (callgrind --toggle-collect=bd::bench::measured*).
[[gnu::noinline]] void bd::bench::measuredGameFrame() { Runtime::get().frame(); }
[[gnu::noinline]] void bd::bench::measuredBareSteps(BareCopy& bare, int steps) {
  for (int i = 0; i < steps; ++i) bare.step(Runtime::kFixedStep);
}

namespace {

// A minute of a level as the game runs it, frame by frame, and after each frame the bare copy's
// steps for the physics steps the game took in it. Both drive the level's route from the same
// start; the counters show each side's distance, the copy's wheels on the ground and the bodies
// asleep at the end on each side, so that a copy that slides, flies or never sleeps shows.
void BM_LevelFrameAgainstBareBullet(benchmark::State& state) {
  if (!bench::startLevel(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  for (int i = 0; i < kWarmFrames; ++i) Runtime::get().frame();
  phys::World& world = PhysicsSystem::get().world();
  const phys::BodyId chassis = busBody();
  const vehicle::VehicleDynamics* dynamics = busDynamics();
  if (!chassis || !dynamics) {
    state.SkipWithError("the level has no bus");
    return;
  }
  bench::BareCopy bare(world, chassis, dynamics->build(), Autopilot::get().driver());
  double gameNs = 0, bareNs = 0, gameMetres = 0, bareMetres = 0;
  long wheelSteps = 0, wheelsDown = 0;
  glm::vec3 gameAt = world.position(chassis), bareAt = bare.busPosition();
  for (auto _ : state) {
    const std::uint64_t before = world.stepCount();
    const auto t0 = Clock::now();
    bench::measuredGameFrame();
    const auto t1 = Clock::now();
    const int steps = static_cast<int>(world.stepCount() - before);
    bench::measuredBareSteps(bare, steps);
    const auto t2 = Clock::now();
    gameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    const glm::vec3 g = world.position(chassis), b = bare.busPosition();
    gameMetres += glm::length(g - gameAt);
    bareMetres += glm::length(b - bareAt);
    gameAt = g;
    bareAt = b;
    wheelSteps += bare.wheelCount();
    wheelsDown += bare.wheelsOnGround();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["game_us_per_frame"] = gameNs / frames / 1000;
  state.counters["bare_us_per_frame"] = bareNs / frames / 1000;
  state.counters["ratio"] = gameNs / bareNs;  // goal: at most 1.2 on every level
  state.counters["bodies"] = static_cast<double>(world.bodyCount());
  state.counters["game_m"] = gameMetres;
  state.counters["bare_m"] = bareMetres;
  state.counters["bare_wheels_down"] = wheelSteps ? double(wheelsDown) / double(wheelSteps) : 0.0;
  state.counters["game_asleep"] = bench::sleepingBodies(world, chassis);
  state.counters["bare_asleep"] = bare.sleepingBodies();
  state.counters["bare_resets"] = bare.busResets();
  state.counters["bare_loosened"] = bare.propsSetLoose();
}
BENCHMARK(BM_LevelFrameAgainstBareBullet)->DenseRange(0, 14)->Iterations(kMeasuredFrames)->Unit(benchmark::kMillisecond);

void BM_LevelSimulationSpeed(benchmark::State& state) {
  double gameSeconds = 0, wallSeconds = 0;
  for (auto _ : state) {
    if (!bench::startLevel(5)) {
      state.SkipWithError("the gameplay scene did not load");
      return;
    }
    const double start = Runtime::get().gameTime();
    auto t0 = Clock::now();
    for (int f = 0; f < 60 * 300 && !DataStorage::level_complete; ++f) Runtime::get().frame();
    auto t1 = Clock::now();
    if (!DataStorage::level_complete) state.SkipWithError("the autopilot did not finish the level");
    gameSeconds += Runtime::get().gameTime() - start;
    wallSeconds += std::chrono::duration<double>(t1 - t0).count();
  }
  state.counters["game_seconds"] = gameSeconds / state.iterations();
  state.counters["times_real_time"] = gameSeconds / wallSeconds;  // goal: at least 2,000
  state.counters["resident_MB"] = bench::residentMB();
}
BENCHMARK(BM_LevelSimulationSpeed)->Iterations(3)->Unit(benchmark::kMillisecond);

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void BM_GameplaySceneLoad(benchmark::State& state) {
  bench::startLevel(5);
  const auto dir = assetsDirectory() / "scenes" / "gameplay";
  // Every file the scene is made of, each parsed once (as the loader reads each once): the
  // gameplay folder and the buses' looks.
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  for (const auto& e : std::filesystem::directory_iterator(dir.parent_path() / "buses"))
    if (e.path().filename().string().rfind("look_", 0) == 0) files.push_back(e.path());
  double loadNs = 0, parseNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string error;
    auto scene = SceneLoader::load(dir / "gameplay.json", "GamePlay", 7, error);
    auto t1 = Clock::now();
    std::size_t n = 0;
    for (const auto& f : files) n += nlohmann::json::parse(readAll(f), nullptr, true, true).size();
    auto t2 = Clock::now();
    if (!scene) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(n);
    loadNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    parseNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  state.counters["load_ms"] = loadNs / state.iterations() / 1e6;
  state.counters["parse_ms"] = parseNs / state.iterations() / 1e6;
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["ratio"] = loadNs / parseNs;  // goals: at most 3, and under 300 ms
}
BENCHMARK(BM_GameplaySceneLoad)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The scenes and the services their objects sign off from go with the engine, in order.
  Engine engine;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
