// SPDX-License-Identifier: Apache-2.0
// Headless figures of the levels, driven by the autopilot:
// - frame cost (logic, physics and the vehicle) of every level against a bare Bullet world built
//   from the same bodies and a raycast vehicle, stepped the same way (50 steps of 0.02 s per 60
//   frames); the heaviest level is the one with the highest game cost per frame;
// - simulation speed: game seconds per second of wall time over the whole drive of simple level 1;
// - loading the gameplay scene with all fifteen levels against parsing its files with
//   nlohmann::json alone.
#include "platform/engine/engine.h"
#include "game_setup.h"

#include "app/app.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/bullet_bridge.h"
#include "platform/physics/components/physics_components.h"
#include "platform/store/settings_store.h"
#include "platform/vehicle/vehicle_spec.h"
#include "level/main_script.h"
#include "progress/data_storage.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;
using namespace bd;

// A copy of a collision shape that owns everything it uses (the game may free its own shapes).
btCollisionShape* cloneShape(const btCollisionShape* src, std::vector<std::unique_ptr<btCollisionShape>>& keep,
                             std::vector<std::unique_ptr<btTriangleMesh>>& meshes) {
  btCollisionShape* out = nullptr;
  switch (src->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      auto* b = static_cast<const btBoxShape*>(src);
      out = new btBoxShape(b->getHalfExtentsWithMargin());
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: out = new btSphereShape(static_cast<const btSphereShape*>(src)->getRadius()); break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(src);
      out = new btCapsuleShape(c->getRadius(), 2 * c->getHalfHeight());
      break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCompoundShape*>(src);
      auto* copy = new btCompoundShape();
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        copy->addChildShape(c->getChildTransform(i), cloneShape(c->getChildShape(i), keep, meshes));
      out = copy;
      break;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      auto* m = static_cast<const btBvhTriangleMeshShape*>(src);
      auto tri = std::make_unique<btTriangleMesh>();
      struct Copy : btInternalTriangleIndexCallback {
        btTriangleMesh* mesh = nullptr;
        void internalProcessTriangleIndex(btVector3* t, int, int) override { mesh->addTriangle(t[0], t[1], t[2]); }
      } copy;
      copy.mesh = tri.get();
      const btVector3 big(1e6f, 1e6f, 1e6f);
      m->getMeshInterface()->InternalProcessAllTriangles(&copy, -big, big);
      out = new btBvhTriangleMeshShape(tri.get(), true);
      meshes.push_back(std::move(tri));
      break;
    }
    default: out = new btSphereShape(0.5f); break;
  }
  keep.emplace_back(out);
  return out;
}

// The level's bodies, each with a copy of its collision shape, in a plain Bullet world with a
// raycast vehicle on the bus.
struct BareCopy {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;

  explicit BareCopy(phys::World& game, phys::BodyId chassisId) {
    world.setGravity(btVector3(0, -9.81f, 0));
    btRigidBody* chassis = nullptr;
    for (phys::BodyId id : game.bodies()) {
      btRigidBody* src = phys::bridge::rigidBody(game, id);
      if (!src || !game.isEnabled(id)) continue;
      const btScalar inv = src->getInvMass();
      const btScalar mass = inv > 0 ? 1 / inv : 0;
      btVector3 inertia(0, 0, 0);
      btCollisionShape* shape = cloneShape(src->getCollisionShape(), shapes, meshes);
      if (mass > 0) shape->calculateLocalInertia(mass, inertia);
      states.push_back(std::make_unique<btDefaultMotionState>(src->getWorldTransform()));
      btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
      bodies.push_back(std::make_unique<btRigidBody>(info));
      btRigidBody* b = bodies.back().get();
      b->setCollisionFlags(src->getCollisionFlags());
      b->setLinearVelocity(src->getLinearVelocity());
      b->setAngularVelocity(src->getAngularVelocity());
      b->setDamping(0.05f, 0.05f);
      world.addRigidBody(b);
      if (id == chassisId) chassis = b;
    }
    if (!chassis) return;
    chassis->setActivationState(DISABLE_DEACTIVATION);
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
    vehicle->setCoordinateSystem(0, 1, 2);
    const vehicle::VehicleSpec preset = vehicle::busPreset();
    for (const auto& w : preset.wheels) {
      tuning.m_suspensionStiffness = w.stiffness / preset.mass;
      tuning.m_suspensionDamping = w.damping / preset.mass;
      tuning.m_suspensionCompression = w.damping / preset.mass;
      tuning.m_maxSuspensionTravelCm = w.suspensionRestLength * 100;
      tuning.m_frictionSlip = w.frictionSlip;
      tuning.m_maxSuspensionForce = 2 * preset.mass * 9.81f;
      const btVector3 cs(w.connection.x, w.connection.y + 1.6f - preset.centreOfMass.y, w.connection.z);
      vehicle->addWheel(cs, btVector3(0, -1, 0), btVector3(-1, 0, 0), w.suspensionRestLength, w.radius, tuning, w.steers);
    }
    world.addAction(vehicle.get());
  }
  ~BareCopy() {
    if (vehicle) world.removeAction(vehicle.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  void step() {
    if (vehicle)
      for (int k = 0; k < vehicle->getNumWheels(); ++k) vehicle->applyEngineForce(k >= 2 ? 15000.0f : 0.0f, k);
    world.stepSimulation(0.02f, 0);
  }
};

phys::BodyId busBody() {
  MainScript* ms = MainScript::Instance();
  SceneObject* bus = ms ? ms->Player.get() : nullptr;
  Rigidbody* rb = bus ? bus->getBehaviour<Rigidbody>() : nullptr;
  return rb ? rb->body() : phys::kNoBody;
}

void BM_LevelFrameAgainstBareBullet(benchmark::State& state) {
  if (!bench::startLevel(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the gameplay scene did not load");
    return;
  }
  for (int i = 0; i < 60; ++i) Runtime::get().frame();
  double gameNs = 0, bareNs = 0;
  for (auto _ : state) {
    // The copy is taken afresh each second (not timed), so it holds the bodies the level has then
    // (boards a blast set loose, cones knocked over) and its bus starts where the game's is.
    state.PauseTiming();
    BareCopy bare(PhysicsSystem::get().world(), busBody());
    state.ResumeTiming();
    // One second of the game: 60 frames, 50 physics steps.
    auto t0 = Clock::now();
    for (int i = 0; i < 60; ++i) Runtime::get().frame();
    auto t1 = Clock::now();
    for (int i = 0; i < 50; ++i) bare.step();
    auto t2 = Clock::now();
    gameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  state.counters["game_us_per_frame"] = gameNs / state.iterations() / 60 / 1000;
  state.counters["bare_us_per_frame"] = bareNs / state.iterations() / 60 / 1000;
  state.counters["bodies"] = static_cast<double>(PhysicsSystem::get().world().bodyCount());
  state.counters["ratio"] = gameNs / bareNs;  // goal: at most 1.2 on the heaviest level
}
BENCHMARK(BM_LevelFrameAgainstBareBullet)->DenseRange(0, 14)->Iterations(60)->Unit(benchmark::kMillisecond);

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
