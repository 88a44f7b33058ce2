// SPDX-License-Identifier: Apache-2.0
// Crates falling onto a ground among trigger zones, from none to 2,000 of them, through the game's
// scene objects (colliders and rigid bodies, stepped by the physics system: pose sync, the world's
// step, write-back, reports and triggers heard by the zones' behaviour) and on a bare Bullet world
// with the same boxes. Both step in
// turn over the same 8 s (the fall, the pile-up, the crates settling and going to sleep); `ratio`
// is the game's time over Bullet's (goal: at most 1.2 at every size) and `extra_ns_per_body` the
// game's own cost per crate and step, which should stay flat as the count grows.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/components/physics_components.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStep = 0.02f;          // seconds of game time per physics step
constexpr int kSteps = 400;             // 8 s
constexpr float kCrateMass = 20.0f;     // kg
constexpr float kSpacing = 1.7f;        // metres between stacks
constexpr int kPerStack = 3;
constexpr float kZoneEvery = 40;        // crates per trigger zone

struct Box {
  glm::vec3 position;
  float yaw = 0;  // degrees
};

// Stacks of three on a square grid, each crate dropped from a little above the one below and
// turned a little, so stacks lean, topple into each other and come to rest.
std::vector<Box> crates(int n) {
  std::vector<Box> out;
  const int stacks = (n + kPerStack - 1) / kPerStack;
  const int side = std::max(1, int(std::ceil(std::sqrt(double(stacks)))));
  for (int i = 0; i < n; ++i) {
    const int s = i / kPerStack, level = i % kPerStack;
    const float x = (float(s % side) - side * 0.5f) * kSpacing, z = (float(s / side) - side * 0.5f) * kSpacing;
    out.push_back({{x + 0.1f * float(level), 0.8f + 1.3f * float(level), z}, 9.0f * float((i * 7) % 11)});
  }
  return out;
}

// Trigger zones 4 x 2 x 4 m standing on the ground among the stacks.
std::vector<glm::vec3> zones(int n) {
  std::vector<glm::vec3> out;
  const int count = std::max(1, int(float(n) / kZoneEvery));
  const int stacks = (n + kPerStack - 1) / kPerStack;
  const float half = std::max(1.0f, std::ceil(std::sqrt(float(stacks)))) * kSpacing * 0.5f;
  for (int i = 0; i < count; ++i) {
    const float a = float(i) * 2.399963f, r = half * std::sqrt((float(i) + 0.5f) / float(count));
    out.push_back({r * std::cos(a), 1.0f, r * std::sin(a)});
  }
  return out;
}

// What a zone in a level would keep: how many crates are in it.
class ZoneCount : public bd::Behaviour {
 public:
  int inside = 0;
  int entered = 0;
  void onTriggerEnter(bd::Collider&) override { ++inside, ++entered; }
  void onTriggerExit(bd::Collider&) override { --inside; }
  static void describe(bd::TypeBuilder<ZoneCount>&) {}
};

std::string vec(const glm::vec3& v) {
  std::ostringstream s;
  s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
  return s.str();
}

std::string sceneText(int n) {
  std::ostringstream s;
  s << R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0], "behaviours": [)"
    << R"({"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]},)"
    << R"({"name": "Zones", "children": [)";
  const auto z = zones(n);
  for (std::size_t i = 0; i < z.size(); ++i)
    s << (i ? "," : "") << R"({"name": "Zone", "position": )" << vec(z[i]) << R"(, "behaviours": [)"
      << R"({"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 4]}}, {"type": "ZoneCount"}]})";
  s << R"(]}, {"name": "Crates", "children": [)";
  const auto c = crates(n);
  for (std::size_t i = 0; i < c.size(); ++i)
    s << (i ? "," : "") << R"({"name": "Crate", "position": )" << vec(c[i].position) << R"(, "rotation": [0, )"
      << c[i].yaw << R"(, 0], "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": )"
      << kCrateMass << "}}]}";
  s << "]}]}";
  return s.str();
}

bool loadGame(int n) {
  static bool registered = [] {
    bd::log::setEcho(false);
    bd::registerPhysicsComponents();
    bd::Registry::get().add<ZoneCount>("ZoneCount");
    bd::Runtime::get().setPhysics(&bd::PhysicsSystem::get());
    bd::Runtime::get().setFixedFrameTime(kStep);
    return true;
  }();
  (void)registered;
  bd::SceneManager::get().shutdown();
  bd::PhysicsSystem::get().resetForTests();
  const auto file = std::filesystem::temp_directory_path() / ("body_sweep_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << sceneText(n);
  std::string error;
  const bool ok = bd::SceneManager::get().loadFile(file, "Sweep", 0, &error);
  std::filesystem::remove(file);
  return ok;
}

// The same boxes on a plain Bullet world, configured as the game's world is.
struct Bare {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape ground{btVector3(200, 0.5f, 200)};
  btBoxShape zone{btVector3(2, 1, 2)};
  btBoxShape crate{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit Bare(int n) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    add(&ground, btVector3(0, -0.5f, 0), 0, 0);
    for (const glm::vec3& z : zones(n))
      add(&zone, btVector3(z.x, z.y, z.z), 0, 0)->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
    for (const Box& c : crates(n)) {
      btRigidBody* b = add(&crate, btVector3(c.position.x, c.position.y, c.position.z), kCrateMass, c.yaw);
      b->setDamping(0, 0.05f);
    }
  }
  ~Bare() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody* add(btCollisionShape* shape, const btVector3& at, float mass, float yawDegrees) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    btQuaternion q;
    q.setEulerZYX(0, btRadians(yawDegrees), 0);
    info.m_startWorldTransform = btTransform(q, at);
    info.m_friction = 0.6f;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  void step() { world.stepSimulation(kStep, 0, kStep); }
};

void BM_CratesGameAgainstBareBullet(benchmark::State& state) {
  const int n = int(state.range(0));
  double gameNs = 0, bareNs = 0;
  int awake = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!loadGame(n)) {
      state.SkipWithError("the sweep scene did not load");
      return;
    }
    bd::Runtime::get().frame();  // the behaviours start and the bodies are built on the first frame
    Bare bare(n);
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      const auto t0 = Clock::now();
      bd::PhysicsSystem::get().step(kStep);
      const auto t1 = Clock::now();
      bare.step();
      const auto t2 = Clock::now();
      gameNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
      bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    awake = 0;
    for (auto& b : bare.bodies) awake += b->getInvMass() > 0 && b->isActive();
  }
  const double steps = double(state.iterations()) * kSteps;
  state.counters["crates"] = n;
  state.counters["game_us"] = gameNs / steps / 1e3;
  state.counters["bare_us"] = bareNs / steps / 1e3;
  state.counters["ratio"] = gameNs / bareNs;
  state.counters["extra_ns_per_body"] = n > 0 ? (gameNs - bareNs) / steps / n : 0.0;
  state.counters["awake_at_end"] = awake;
}
BENCHMARK(BM_CratesGameAgainstBareBullet)
    ->Arg(0)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->Arg(2000)
    ->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

