// SPDX-License-Identifier: Apache-2.0
// Building the benchmark levels.
#include "level_worlds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

namespace bd::bench {

namespace {

constexpr int kGrid = 40;          // ground cells per side
constexpr float kCell = 10.0f;     // metres per cell
// 40 cells of 10 m make a 400 m square centred on the origin, from -200 to 200 on x and z.
constexpr float kGroundHalf = kGrid * kCell * 0.5f;

// A gently rolling ground, heights in metres.
float groundHeight(float x, float z) { return 0.3f * std::sin(x * 0.05f) * std::cos(z * 0.04f); }

// Both WorldLevel and BareLevel build their ground from this mesh, so they drive on the same 41 x
// 41 vertices and 3200 triangles.
void groundMesh(std::vector<glm::vec3>& vertices, std::vector<std::uint32_t>& indices) {
  for (int j = 0; j <= kGrid; ++j)
    for (int i = 0; i <= kGrid; ++i) {
      float x = float(i) * kCell - kGroundHalf, z = float(j) * kCell - kGroundHalf;
      vertices.push_back({x, groundHeight(x, z), z});
    }
  for (int j = 0; j < kGrid; ++j)
    for (int i = 0; i < kGrid; ++i) {
      // A row holds kGrid + 1 vertices, not kGrid: cell i = 2, j = 1 has corners 43, 44, 84 and
      // 85.
      std::uint32_t a = std::uint32_t(j * (kGrid + 1) + i), b = a + 1, c = a + kGrid + 1, d = c + 1;
      // Both triangles are wound so that their normals point up.
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
}

struct Box {
  glm::vec3 position;
  glm::vec3 half;
};

// Buildings and kerbs around a 120 m ring; the bus weaves inside it.
Box staticBox(int i) {
  float angle = float(i) * 6.2831853f / kStaticBoxes;
  // The radius cycles through 60, 68 and 76 m.
  float radius = 60.0f + float(i % 3) * 8.0f;
  glm::vec3 half(1.5f + float(i % 4), 2.0f + float(i % 5), 1.5f);
  glm::vec3 p(std::cos(angle) * radius, 0, std::sin(angle) * radius);
  // The base lies 0.2 m below the ground height at the box's centre, which hides small gaps on the
  // slope.
  p.y = groundHeight(p.x, p.z) + half.y - 0.2f;
  return {p, half};
}

// Crates in small stacks along the bus's weave; some get knocked over.
Box dynamicBox(int i) {
  // Three crates to a stack: crate 7 is level 1 of stack 2. Keep kDynamicBoxes a multiple of
  // three, or the extra crates land in the first stack's place.
  int stack = i / 3, level = i % 3;
  float angle = float(stack) * 6.2831853f / (kDynamicBoxes / 3);
  glm::vec3 p(std::cos(angle) * 30.0f, 0, std::sin(angle) * 30.0f);
  // Crate centres are 0.5, 1.5 and 2.5 m above the ground, so 1 m crates just touch.
  p.y = groundHeight(p.x, p.z) + 0.5f + float(level) * 1.0f;
  return {p, glm::vec3(0.5f)};
}

constexpr float kCrateMass = 20.0f;
const glm::vec3 kBusStart(0.0f, 2.2f, -20.0f);

}  // namespace

// Depends on the step number alone, so both levels get the same driving. The steering swings
// between -0.3 and 0.9, which turns the bus more to one side than the other.
vehicle::VehicleInput busInput(int step) {
  float t = float(step) * kStep;
  vehicle::VehicleInput in;
  in.gas = 0.6f;
  in.steer = 0.6f * std::sin(t * 0.4f) + 0.3f;
  return in;
}

// --- through the game's world -----------------------------------------------------------------

WorldLevel::WorldLevel() {
  phys::BodyDesc ground;
  std::vector<glm::vec3> v;
  std::vector<std::uint32_t> idx;
  groundMesh(v, idx);
  ground.shapes.push_back(phys::Shape::mesh(v, idx));
  world.createBody(ground);
  for (int i = 0; i < kStaticBoxes; ++i) {
    phys::BodyDesc d;
    Box b = staticBox(i);
    d.shapes.push_back(phys::Shape::box(b.half));
    d.position = b.position;
    world.createBody(d);
  }
  for (int i = 0; i < kDynamicBoxes; ++i) {
    phys::BodyDesc d;
    Box b = dynamicBox(i);
    d.shapes.push_back(phys::Shape::box(b.half));
    d.position = b.position;
    // Only the crates set motion and mass; the ground and the ring of boxes keep the BodyDesc
    // defaults.
    d.motion = phys::MotionType::Dynamic;
    d.mass = kCrateMass;
    world.createBody(d);
  }
  vehicle::VehicleSpec build = vehicle::busPreset();
  chassis = vehicle::VehicleDynamics::createChassis(world, build, kBusStart, glm::quat(1, 0, 0, 0));
  world.setLinearDrag(chassis, 0.05f);
  bus = std::make_unique<vehicle::VehicleDynamics>(world, chassis, build);
}

void WorldLevel::step(int i) {
  // The vehicle goes first, so that the world's step already takes in this step's input.
  bus->step(busInput(i), kStep);
  world.step(kStep);
}

// --- on bare Bullet ---------------------------------------------------------------------------

struct BareLevel::Impl {
  // Member order matters: the world points to the four members above it, and destruction in
  // reverse order ends the vehicle and bodies before the shapes they use.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet reads the ground from these two buffers without copying them, so they must not be
  // resized once the mesh is built.
  std::vector<float> groundVertices;
  std::vector<int> groundIndices;
  std::unique_ptr<btTriangleIndexVertexArray> groundArray;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  btRigidBody* chassis = nullptr;
  vehicle::VehicleSpec build = vehicle::busPreset();
  // Steering angle reached so far, in degrees, carried from step to step.
  float steer = 0.0f;

  // Mass 0 makes a static body with no inertia. The body is owned by `bodies` and the returned
  // pointer is borrowed; the caller keeps the shape alive in `shapes`.
  btRigidBody* add(btCollisionShape* shape, const btTransform& t, float mass) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = t;
    info.m_friction = 0.6f;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
};

BareLevel::BareLevel() : impl(std::make_unique<Impl>()) {
  Impl& w = *impl;
  w.world.setGravity(btVector3(0, -9.81f, 0));
  // Bounding boxes are then refreshed for active bodies only, not for the static ones at every
  // step.
  w.world.setForceUpdateAllAabbs(false);
  std::vector<glm::vec3> v;
  std::vector<std::uint32_t> idx;
  groundMesh(v, idx);
  for (const auto& p : v) w.groundVertices.insert(w.groundVertices.end(), {p.x, p.y, p.z});
  w.groundIndices.assign(idx.begin(), idx.end());
  btIndexedMesh part;
  part.m_numTriangles = int(w.groundIndices.size() / 3);
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(w.groundIndices.data());
  part.m_triangleIndexStride = 3 * int(sizeof(int));
  part.m_numVertices = int(v.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(w.groundVertices.data());
  part.m_vertexStride = 3 * int(sizeof(float));
  w.groundArray = std::make_unique<btTriangleIndexVertexArray>();
  w.groundArray->addIndexedMesh(part, PHY_INTEGER);
  w.shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(w.groundArray.get(), true));
  w.add(w.shapes.back().get(), btTransform::getIdentity(), 0);
  for (int i = 0; i < kStaticBoxes; ++i) {
    Box b = staticBox(i);
    w.shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
    w.add(w.shapes.back().get(), btTransform(btQuaternion::getIdentity(), btVector3(b.position.x, b.position.y, b.position.z)), 0);
  }
  for (int i = 0; i < kDynamicBoxes; ++i) {
    Box b = dynamicBox(i);
    w.shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.half.x, b.half.y, b.half.z)));
    w.add(w.shapes.back().get(), btTransform(btQuaternion::getIdentity(), btVector3(b.position.x, b.position.y, b.position.z)), kCrateMass);
  }
  // The bus: the chassis box in a compound shifted by the centre of mass, as the game's world does.
  vehicle::VehicleSpec build = vehicle::busPreset();
  auto box = std::make_unique<btBoxShape>(btVector3(build.chassisHalfExtents.x, build.chassisHalfExtents.y, build.chassisHalfExtents.z));
  auto compound = std::make_unique<btCompoundShape>();
  const btVector3 com(build.centreOfMass.x, build.centreOfMass.y, build.centreOfMass.z);
  // Moves the box by -com, so that the body's origin is the centre of mass; the start transform
  // adds com back and the box's centre lands on kBusStart.
  compound->addChildShape(btTransform(btQuaternion::getIdentity(), -com), box.get());
  w.shapes.push_back(std::move(box));
  // The compound keeps a plain pointer to the box, so both are stored; it goes in last because the
  // next add() takes shapes.back().
  w.shapes.push_back(std::move(compound));
  btTransform start(btQuaternion::getIdentity(), btVector3(kBusStart.x, kBusStart.y, kBusStart.z) + com);
  w.chassis = w.add(w.shapes.back().get(), start, build.mass);
  // Keeps the chassis from falling asleep, since a sleeping body would not respond to the engine.
  w.chassis->setActivationState(DISABLE_DEACTIVATION);
  w.chassis->setDamping(0.05f, 0.05f);
  w.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&w.world);
  btRaycastVehicle::btVehicleTuning tuning;
  w.vehicle = std::make_unique<btRaycastVehicle>(tuning, w.chassis, w.raycaster.get());
  // Axis indices for right, up and forward: x, y and z.
  w.vehicle->setCoordinateSystem(0, 1, 2);
  for (const auto& wheel : build.wheels) {
    // Bullet multiplies the suspension force by the chassis mass, so stiffness and damping are
    // divided by it here.
    tuning.m_suspensionStiffness = wheel.stiffness / build.mass;
    tuning.m_suspensionCompression = wheel.damping / build.mass;
    tuning.m_suspensionDamping = wheel.damping / build.mass;
    // Bullet takes the travel in centimetres: 0.3 m becomes 30.
    tuning.m_maxSuspensionTravelCm = wheel.suspensionRestLength * 100.0f;
    tuning.m_frictionSlip = wheel.frictionSlip;
    tuning.m_maxSuspensionForce = 2.0f * build.mass * 9.81f;
    btVector3 cs(wheel.connection.x, wheel.connection.y, wheel.connection.z);
    // Wheel connections are given from the chassis box's centre, hence the shift by com to the
    // body's origin.
    btWheelInfo& info = w.vehicle->addWheel(cs - com, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                            wheel.suspensionRestLength, wheel.radius, tuning, wheel.steers);
    info.m_rollInfluence = build.rollInfluence;
  }
  // As an action the vehicle is updated inside stepSimulation, so step() only has to set its
  // controls.
  w.world.addAction(w.vehicle.get());
}

BareLevel::~BareLevel() {
  Impl& w = *impl;
  // The world is destroyed after the vehicle and bodies, so they are taken out first; otherwise
  // its destructor would walk over freed bodies.
  w.world.removeAction(w.vehicle.get());
  for (auto& b : w.bodies) w.world.removeRigidBody(b.get());
}

void BareLevel::step(int i) {
  Impl& w = *impl;
  vehicle::VehicleInput in = busInput(i);
  const vehicle::VehicleSpec& build = w.build;
  // The angle moves towards its target by at most steeringSpeed * kStep: if that is 1 degree,
  // going from 0 to 10 takes ten steps.
  w.steer += std::clamp(in.steer * build.maxSteerAngle - w.steer, -build.steeringSpeed * kStep, build.steeringSpeed * kStep);
  for (int k = 0; k < w.vehicle->getNumWheels(); ++k) {
    const auto& wheel = build.wheels[std::size_t(k)];
    // Degrees to radians: 10 becomes about 0.1745.
    w.vehicle->setSteeringValue(wheel.steers ? w.steer * 0.017453292f : 0.0f, k);
    // Each driven wheel gets half the engine force, which adds up to the whole with two driven
    // wheels.
    w.vehicle->applyEngineForce(wheel.driven ? in.gas * build.engineForce / 2.0f : 0.0f, k);
    w.vehicle->setBrake(0, k);
  }
  // With no substeps allowed, Bullet advances by exactly kStep in one go, without saving up or
  // interpolating time.
  w.world.stepSimulation(kStep, 0, kStep);
}

// --- flat drive -------------------------------------------------------------------------------

FlatDrive::FlatDrive() {
  phys::BodyDesc road;
  road.shapes.push_back(phys::Shape::box({2000, 1, 2000}));
  // The box is 1 m in half height, so its top lies at y = 0.
  road.position = {0, -1, 0};
  world.createBody(road);
  vehicle::VehicleSpec build = vehicle::busPreset();
  // Starting at z = -1500 leaves 3500 m of road towards +z.
  chassis = vehicle::VehicleDynamics::createChassis(world, build, {0, 2.1f, -1500}, glm::quat(1, 0, 0, 0));
  world.setLinearDrag(chassis, 0.05f);
  bus = std::make_unique<vehicle::VehicleDynamics>(world, chassis, build);
}

void FlatDrive::step(int i) {
  float t = float(i) * kStep;
  vehicle::VehicleInput in;
  // Full gas for 20 s, coasting until 25 s, then full brake, with a slight weave throughout.
  in.gas = t < 20 ? 1.0f : 0.0f;
  in.brake = t >= 25 ? 1.0f : 0.0f;
  in.steer = 0.1f * std::sin(t);
  bus->step(in, kStep);
  world.step(kStep);
}

}  // namespace bd::bench
