// SPDX-License-Identifier: Apache-2.0
// Frame dispatch against a plain loop of the same virtual calls, and scene loading against
// parsing the same file with nlohmann::json alone. Each reports its ratio as a counter.
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using namespace bd;
using Clock = std::chrono::steady_clock;

// Measures the engine's own overhead on frames, loading and unloading, with a behaviour whose work
// is a single addition, so nearly all the time is bookkeeping. The benchmarks share the
// SceneManager, Runtime and Registry singletons, so the frame and unload ones clear the scenes and
// the runtime before creating objects. Intervals are summed by hand with a steady clock because
// one iteration may hold both sides of a comparison; the library's own time column then covers
// both together.
class Spinner : public Behaviour {
 public:
  float angle = 0;
  float speed = 1;
  void onFrame() override { angle += speed; }
  // The key "speed" is the one sceneText() writes under "fields", so the two have to stay the
  // same.
  static void describe(TypeBuilder<Spinner>& t) { t.field("angle", &Spinner::angle).field("speed", &Spinner::speed); }
};

constexpr int kObjects = 10000;

// The same work as the runtime's frame list: one virtual call per behaviour.
struct PlainLoop {
  std::vector<std::unique_ptr<Behaviour>> owned;
  // Raw pointers into owned; they stay valid while owned grows because each behaviour has its own
  // heap allocation.
  std::vector<Behaviour*> list;
  PlainLoop() {
    for (int i = 0; i < kObjects; ++i) {
      owned.push_back(std::make_unique<Spinner>());
      list.push_back(owned.back().get());
    }
  }
  void run() {
    for (Behaviour* b : list) b->onFrame();
  }
};

void BM_FrameDispatch(benchmark::State& state) {
  log::setEcho(false);
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  for (int i = 0; i < kObjects; ++i) SceneObject::create("o" + std::to_string(i))->addBehaviour<Spinner>();
  Runtime::get().frame();  // first-frame starts
  PlainLoop plain;
  double runtimeNs = 0, plainNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Runtime::get().frame();
    auto t1 = Clock::now();
    plain.run();
    auto t2 = Clock::now();
    runtimeNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    benchmark::DoNotOptimize(plain.list.data());
  }
  state.counters["runtime_us"] = runtimeNs / state.iterations() / 1000.0;
  state.counters["plain_us"] = plainNs / state.iterations() / 1000.0;
  // Both sums cover the same iterations, so the count cancels out.
  state.counters["ratio"] = runtimeNs / plainNs;  // goal: at most 2
  // Leaves none of the 10,000 objects behind for the benchmarks that run next in this process.
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

std::string sceneText() {
  std::ostringstream s;
  s << "{\"objects\": [";
  for (int i = 0; i < kObjects; ++i) {
    if (i) s << ",";
    // Lays the objects out on a 100 by 100 grid with varied values: i = 1234 gives position [34,
    // 0, 12], a yaw of 8638 % 360 = 358 and a speed of 4 * 0.5 = 2.
    s << "{\"name\": \"Prop" << i << "\", \"position\": [" << i % 100 << ", 0, " << i / 100
      << "], \"rotation\": [0, " << (i * 7) % 360 << ", 0], \"behaviours\": [{\"type\": \"Spinner\", "
      << "\"fields\": {\"speed\": " << (i % 5) * 0.5 << "}}]}";
  }
  s << "]}";
  return s.str();
}

void BM_SceneLoad(benchmark::State& state) {
  log::setEcho(false);
  // The type has to be known before the load, since every object in the file names "Spinner".
  Registry::get().add<Spinner>("Spinner");
  const std::string text = sceneText();
  const auto file = std::filesystem::temp_directory_path() / "bench_scene.json";
  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // the first load.
  std::ofstream(file) << text;
  double loadNs = 0, parseNs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::string error;
    auto scene = SceneLoader::load(file, "Bench", 0, error);
    auto t1 = Clock::now();
    // Reads the file again inside the timed span, so the parsing side pays for file access too.
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = nlohmann::json::parse(ss.str());
    auto t2 = Clock::now();
    // Checked after t2, so it counts towards neither side; the scene and the document are also
    // destroyed later, at the end of the iteration.
    if (!scene) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(doc.size());
    loadNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    parseNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  state.counters["load_ms"] = loadNs / state.iterations() / 1e6;
  state.counters["parse_ms"] = parseNs / state.iterations() / 1e6;
  state.counters["ratio"] = loadNs / parseNs;  // goal: at most 3
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->Iterations(10);

// Unloading a scene of many root objects, each with a behaviour that hears its hooks: the cost
// per object must not grow with the number of objects.
void BM_SceneUnload(benchmark::State& state) {
  log::setEcho(false);
  const int count = static_cast<int>(state.range(0));
  double unloadNs = 0;
  for (auto _ : state) {
    // Building the objects is kept out of the library's time, which then shows the unload alone.
    state.PauseTiming();
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
    for (int i = 0; i < count; ++i) SceneObject::create("o" + std::to_string(i))->addBehaviour<Spinner>();
    state.ResumeTiming();
    auto t0 = Clock::now();
    SceneManager::get().shutdown();
    unloadNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  }
  state.counters["ns_per_object"] = unloadNs / state.iterations() / count;
  Runtime::get().resetForTests();
}
// The sizes are ten times apart: a linear unload keeps ns_per_object about level, while a
// quadratic one would raise it about tenfold.
BENCHMARK(BM_SceneUnload)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

