// SPDX-License-Identifier: Apache-2.0
#include "bare_copy.h"

#include "platform/physics/bullet_bridge.h"
#include "platform/vehicle/pedal_rules.h"
#include "platform/vehicle/vehicle_dynamics.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace bd::bench {

namespace {

using phys::bridge::toBt;
using phys::bridge::toGlm;

constexpr float kMsToKmh = 3.6f;

// What a copied body is, kept in its user index 2 for the pair rule.
enum Kind : int { kSolidStatic = 0, kSolidMoving = 1, kSolidDynamic = 2, kTrigger = 4 };

// The game's rule for which pairs the broadphase keeps: layers that collide, and a pair that can
// matter (a solid pair needs a dynamic body, a trigger pair a body that is not static).
struct PairRule final : btOverlapFilterCallback {
  // Row a holds one bit for each layer that layer a collides with, so if layer 0 collides with
  // layers 0 and 3, row 0 is 1 + 8 = 9. The rows stay zero, and reject every pair, until the
  // BareCopy constructor fills them.
  std::array<std::uint32_t, phys::kLayerCount> matrix{};
  bool layers(int a, int b) const { return (matrix[std::size_t(a)] >> b) & 1u; }
  // The low two bits of a kind say how the body moves and bit 4 marks a trigger, so the & 3 strips
  // the mark. A static trigger (4) against a kinematic body (1) is kept, since 1 is not static; a
  // kinematic solid against a static one is dropped, since neither is dynamic.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (!layers(a->getUserIndex(), b->getUserIndex())) return false;
    const int ka = a->getUserIndex2(), kb = b->getUserIndex2();
    if ((ka | kb) & kTrigger) return (ka & 3) != kSolidStatic || (kb & 3) != kSolidStatic;
    return (ka & 3) == kSolidDynamic || (kb & 3) == kSolidDynamic;
  }
};

// Wheel rays meet solid bodies of layers the bus collides with, never the bus or a trigger.
struct SolidRaycaster final : btVehicleRaycaster {
  btCollisionWorld* world = nullptr;
  const btCollisionObject* chassis = nullptr;
  const PairRule* rule = nullptr;
  // castRay adds one entry per wheel, a null for a miss, so the index here is the wheel's index.
  // driveBus must clear it before each updateVehicle for that to hold.
  std::vector<btRigidBody*> grounds;  // per wheel of this update, what it stands on

  struct Closest final : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const SolidRaycaster* owner = nullptr;
    // This replaces Bullet's group and mask test for the ray. The chassis has to be skipped
    // because the rays start at the bus and could hit its own shape first.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (o == owner->chassis || !o->hasContactResponse()) return false;
      return owner->rule->layers(owner->chassis->getUserIndex(), o->getUserIndex());
    }
  };

  // The body is stored before the early return, so that a wheel in the air still takes its place
  // in grounds. Bullet reads the returned pointer only as hit or no hit; the fraction runs from 0
  // at the ray's start to 1 at its end.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Closest ray(from, to);
    ray.owner = this;
    world->rayTest(from, to, ray);
    btRigidBody* body = ray.hasHit() ? const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject)) : nullptr;
    grounds.push_back(body);
    if (!body) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return body;
  }
};

// As the game's vehicle: on a moving platform the tyres grip the platform's own motion.
struct Vehicle final : btRaycastVehicle {
  Vehicle(const btVehicleTuning& tuning, btRigidBody* chassis, SolidRaycaster* raycaster)
      : btRaycastVehicle(tuning, chassis, raycaster), raycaster(raycaster) {}
  // Bullet's own ray step names a fixed, motionless body as the ground of every wheel in contact.
  // Putting the kinematic body back before the base call makes slip count relative to the
  // platform. Other ground, loose crates included, keeps the fixed body.
  void updateFriction(btScalar timeStep) override {
    for (int i = 0; i < getNumWheels(); ++i) {
      btWheelInfo& wheel = m_wheelInfo[i];
      btRigidBody* ground = std::size_t(i) < raycaster->grounds.size() ? raycaster->grounds[std::size_t(i)] : nullptr;
      if (wheel.m_raycastInfo.m_isInContact && ground && ground->isKinematicObject())
        wheel.m_raycastInfo.m_groundObject = ground;
    }
    btRaycastVehicle::updateFriction(timeStep);
  }
  SolidRaycaster* raycaster;
};

}  // namespace

struct BareCopy::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The world keeps pointers to the four objects above, so they must be declared before it and
  // thus be destroyed after it.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairRule rule;

  struct Copy {
    phys::BodyId id = phys::kNoBody;
    phys::MotionType motion = phys::MotionType::Static;
    std::unique_ptr<btRigidBody> rb;
    const btRigidBody* source = nullptr;  // the game's
    const btCollisionShape* sourceShape = nullptr;  // the game's, when the copy was made
    // Read once, when the copy is made. For the bus, step uses the game's current linear drag
    // instead of this one.
    float linearDrag = 0, angularDrag = 0;
  };
  phys::World& game;
  // sync walks this list alongside the game's, so the order must hold after every change.
  std::vector<Copy> bodies;  // ascending game ids
  // A clone stays here until the whole copy is destroyed, even after its body has been replaced.
  // Shared meshes still belong to the game, which must therefore outlive this object.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;  // the copies' own (meshes are shared)
  std::uint64_t version = 0;

  phys::BodyId chassisId;
  vehicle::VehicleSpec build;
  RouteDriver route;
  SolidRaycaster raycaster;
  std::unique_ptr<Vehicle> vehicle;
  // Points into bodies and is not owned. When it changes, the vehicle has to be rebuilt, because
  // the vehicle keeps the body it was made with.
  btRigidBody* chassis = nullptr;
  float steerAngle = 0;
  std::vector<vehicle::WheelCommand> commands;
  bool scripted = false;  // the game's bus is moved by script (a jump's arc)
  std::uint32_t busTeleports = 0;  // the game's count for its bus, when last seen
  int resets = 0;
  int loosened = 0;

  Impl(phys::World& g, phys::BodyId c, const vehicle::VehicleSpec& b, const RouteDriver& r)
      : game(g), chassisId(c), build(b), route(r) {}

  btCollisionShape* clone(const btCollisionShape* src);
  Copy make(phys::BodyId id);
  void sync();
  void follow(Copy& c);
  void driveBus(float dt);
  // Bullet's body transform sits at the centre of mass, so the offset is taken off in the bus's
  // own axes. With a centre of mass at (0, 0.5, 0) and a level bus at height 2, the origin is at
  // height 1.5.
  glm::vec3 origin(const btTransform& t) const { return toGlm(t * toBt(-build.centreOfMass)); }
};

btCollisionShape* BareCopy::Impl::clone(const btCollisionShape* src) {
  btCollisionShape* out = nullptr;
  switch (src->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      // The constructor wants the outer size and takes the margin off itself. Setting the source's
      // margin afterwards keeps that outer size: half extent 1 with margin 0.01 gives an inner box
      // of 0.99.
      auto* box = new btBoxShape(static_cast<const btBoxShape*>(src)->getHalfExtentsWithMargin());
      box->setMargin(src->getMargin());
      out = box;
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: out = new btSphereShape(static_cast<const btSphereShape*>(src)->getRadius()); break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(src);
      // Bullet takes the full distance between the cap centres here but returns half of it, hence
      // the doubling.
      out = new btCapsuleShape(c->getRadius(), 2 * c->getHalfHeight());
      break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCompoundShape*>(src);
      auto* copy = new btCompoundShape(true, c->getNumChildShapes());
      for (int i = 0; i < c->getNumChildShapes(); ++i) copy->addChildShape(c->getChildTransform(i), clone(c->getChildShape(i)));
      out = copy;
      break;
    }
    default:
      // A triangle mesh's tree is built once, when its level loads; a bare program shares it too.
      return const_cast<btCollisionShape*>(src);
  }
  shapes.emplace_back(out);
  return out;
}

BareCopy::Impl::Copy BareCopy::Impl::make(phys::BodyId id) {
  Copy c;
  c.id = id;
  c.source = phys::bridge::rigidBody(game, id);
  c.sourceShape = c.source->getCollisionShape();
  c.motion = game.motionType(id);
  c.linearDrag = game.linearDrag(id);
  c.angularDrag = game.angularDrag(id);
  const btRigidBody& src = *c.source;
  // Zero mass is how Bullet marks a body that forces cannot move, so static and kinematic copies
  // get it.
  const float mass = c.motion == phys::MotionType::Dynamic ? game.mass(id) : 0.0f;
  btCollisionShape* shape = clone(src.getCollisionShape());
  btVector3 inertia(0, 0, 0);
  if (mass > 0) inertia = src.getLocalInertia();
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = src.getWorldTransform();
  info.m_friction = src.getFriction();
  info.m_restitution = src.getRestitution();
  c.rb = std::make_unique<btRigidBody>(info);
  btRigidBody& rb = *c.rb;
  rb.setCollisionFlags(src.getCollisionFlags());
  rb.setFlags(src.getFlags());
  // The layer and kind must be set before addRigidBody, since adding the body can already put its
  // pairs to PairRule, which reads both indices.
  rb.setUserIndex(game.layer(id));
  int kind = c.motion == phys::MotionType::Dynamic ? kSolidDynamic
             : c.motion == phys::MotionType::Kinematic ? kSolidMoving : kSolidStatic;
  if (game.isTrigger(id)) kind |= kTrigger;
  rb.setUserIndex2(kind);
  rb.setLinearVelocity(src.getLinearVelocity());
  rb.setAngularVelocity(src.getAngularVelocity());
  rb.setInterpolationWorldTransform(src.getInterpolationWorldTransform());
  world.addRigidBody(&rb, 1, -1);
  // Set after adding, because addRigidBody gives a dynamic body the world's gravity and would
  // overwrite a value of the body's own.
  rb.setGravity(src.getGravity());
  rb.forceActivationState(src.getActivationState());
  rb.setDeactivationTime(src.getDeactivationTime());
  return c;
}

// Merges the copies with the game's bodies in one pass over both ascending lists. With copies 2,
// 5, 7 and game bodies 2, 6, 7, it keeps 2, removes 5, makes 6 and keeps 7. A disabled body is
// passed over, so its copy is removed like that of a deleted one.
void BareCopy::Impl::sync() {
  if (game.bodiesVersion() == version) return;
  version = game.bodiesVersion();
  std::vector<Copy> next;
  std::size_t k = 0;
  for (phys::BodyId id : game.bodies()) {
    if (!game.isEnabled(id)) continue;
    while (k < bodies.size() && bodies[k].id < id) world.removeRigidBody(bodies[k++].rb.get());
    const btRigidBody* source = phys::bridge::rigidBody(game, id);
    if (k < bodies.size() && bodies[k].id == id && bodies[k].source == source &&
        bodies[k].sourceShape == source->getCollisionShape() && bodies[k].motion == game.motionType(id)) {
      // A kept copy carries on with its own pose, speed and sleep state; only a new or replaced
      // one starts from the game's.
      next.push_back(std::move(bodies[k++]));
      continue;
    }
    if (k < bodies.size() && bodies[k].id == id) {
      // The old body is destroyed when bodies is reassigned below. Clearing the pointer lets the
      // last loop take the new copy as chassis and build a vehicle on it.
      if (bodies[k].rb.get() == chassis) chassis = nullptr;
      world.removeRigidBody(bodies[k++].rb.get());
    }
    next.push_back(make(id));
  }
  while (k < bodies.size()) world.removeRigidBody(bodies[k++].rb.get());
  bodies = std::move(next);
  for (Copy& c : bodies)
    if (c.id == chassisId && c.rb.get() != chassis) {
      if (vehicle) world.removeAction(vehicle.get());
      chassis = c.rb.get();
      // A sleeping bus would not respond to the wheel forces, so it is kept awake even when
      // standing still.
      chassis->setActivationState(DISABLE_DEACTIVATION);
      raycaster.world = &world;
      raycaster.chassis = chassis;
      raycaster.rule = &rule;
      btRaycastVehicle::btVehicleTuning tuning;
      vehicle = std::make_unique<Vehicle>(tuning, chassis, &raycaster);
      // Right is x, up is y and forward is z, which is the axis driveBus uses for the bus's
      // heading.
      vehicle->setCoordinateSystem(0, 1, 2);
      // The last argument is the bus's weight in newtons. The floor of 9.81 keeps it from
      // vanishing in weak or zero gravity: 10,000 kg gives at least 98,100 N.
      vehicle::addWheels(*vehicle, build, build.mass * std::max(9.81f, glm::length(game.gravity())));
      vehicle->resetSuspension();
    }
}

void BareCopy::Impl::follow(Copy& c) {
  const btTransform& to = c.source->getWorldTransform();
  btRigidBody& rb = *c.rb;
  switch (c.motion) {
    case phys::MotionType::Kinematic:
      // A platform: the pose the game's animation gives it; Bullet carries what rests on it.
      rb.setWorldTransform(to);
      break;
    case phys::MotionType::Static:
      // A lift or a gate moved in steps, as the game moves a collider without a body.
      if (rb.getWorldTransform().getOrigin() == to.getOrigin() && rb.getWorldTransform().getBasis() == to.getBasis()) break;
      rb.setWorldTransform(to);
      // The constructor turned off the refresh of every body's bounds on each step, so a static
      // body at rest must have its bounds updated by hand or the broadphase would still see it in
      // the old place.
      world.updateSingleAabb(&rb);
      break;
    case phys::MotionType::Dynamic:
      // A prop set loose by the game (a blast): it flies as the game's does from here on.
      if (rb.getActivationState() != ISLAND_SLEEPING || c.source->getActivationState() == ISLAND_SLEEPING) break;
      // Only a copy that sleeps while the game's body is awake gets this far. A difference of 0.4
      // m/s leaves it asleep, while one of 6 m/s hands over pose and velocities.
      if ((c.source->getLinearVelocity() - rb.getLinearVelocity()).length() < 1.0f) break;
      rb.setWorldTransform(to);
      rb.setLinearVelocity(c.source->getLinearVelocity());
      rb.setAngularVelocity(c.source->getAngularVelocity());
      rb.activate(true);
      ++loosened;
      break;
  }
}

// Brings the bus in line with the game's where the game moved it, then drives it from its own
// pose. It must run before stepSimulation, which integrates the velocity changes the wheels make.
void BareCopy::Impl::driveBus(float dt) {
  if (!chassis || !vehicle) return;
  const btRigidBody& src = *phys::bridge::rigidBody(game, chassisId);
  const bool gameScripted = src.isKinematicObject();
  if (gameScripted != scripted) {
    scripted = gameScripted;
    chassis->setCollisionFlags(scripted ? chassis->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT
                                        : chassis->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // Zero mass stops forces from moving the scripted bus; the real mass and inertia come back
    // when the script ends.
    chassis->setMassProps(scripted ? 0 : build.mass, scripted ? btVector3(0, 0, 0) : src.getLocalInertia());
    chassis->updateInertiaTensor();
    chassis->setWorldTransform(src.getWorldTransform());
    chassis->setInterpolationWorldTransform(src.getWorldTransform());
    chassis->setLinearVelocity(src.getLinearVelocity());
    chassis->setAngularVelocity(src.getAngularVelocity());
  } else if (!scripted) {
    // The game put its bus somewhere (a respawn, a lift carrying it): a bare program's level
    // script would do the same.
    const std::uint32_t teleports = game.teleports(chassisId);
    // The count is not read while the bus is scripted, and any difference is one reset: going from
    // 3 to 5 adds one to resets, not two.
    if (teleports != busTeleports) {
      busTeleports = teleports;
      chassis->setWorldTransform(src.getWorldTransform());
      chassis->setInterpolationWorldTransform(src.getWorldTransform());
      chassis->setLinearVelocity(src.getLinearVelocity());
      chassis->setAngularVelocity(src.getAngularVelocity());
      ++resets;
    }
  }
  if (scripted) {
    chassis->setWorldTransform(src.getWorldTransform());
    // Returning here leaves the route driver, the steering and the wheels as they were after the
    // last driven step.
    return;
  }
  const btTransform& t = chassis->getWorldTransform();
  const glm::vec3 forward = toGlm(t.getBasis() * btVector3(0, 0, 1));
  const glm::vec3 velocity = toGlm(chassis->getLinearVelocity());
  const float speed = glm::length(velocity) * kMsToKmh;
  const RouteInput r = route.drive(origin(t), forward, speed, dt);
  const vehicle::VehicleInput in = vehicle::clampedInput({r.gas, r.brake, r.steer, r.handbrake});
  // The third argument is signed speed along the heading and the fourth is plain speed: reversing
  // straight at 5 m/s gives -18 and 18 km/h. commands must come back with an entry for each wheel,
  // as the loop below indexes it by wheel.
  vehicle::applyPedalRules(build, in, glm::dot(velocity, forward) * kMsToKmh, speed, true, dt, steerAngle, commands);
  for (int i = 0; i < vehicle->getNumWheels(); ++i) {
    const vehicle::WheelCommand& c = commands[std::size_t(i)];
    vehicle->setSteeringValue(c.steer, i);
    vehicle->applyEngineForce(c.engine, i);
    vehicle->setBrake(c.brake, i);
  }
  raycaster.grounds.clear();
  vehicle->updateVehicle(dt);
}

BareCopy::BareCopy(phys::World& game, phys::BodyId chassis, const vehicle::VehicleSpec& build, const RouteDriver& route)
    : m_impl(std::make_unique<Impl>(game, chassis, build, route)) {
  Impl& w = *m_impl;
  w.world.setGravity(toBt(game.gravity()));
  w.world.setForceUpdateAllAabbs(false);
  for (int a = 0; a < phys::kLayerCount; ++a)
    for (int b = 0; b < phys::kLayerCount; ++b)
      if (game.layersCollide(a, b)) w.rule.matrix[std::size_t(a)] |= 1u << b;
  // The rule's matrix is complete by now, and no body has been added yet, so every pair is judged
  // by it. With this callback set, Bullet no longer looks at the group and mask given to
  // addRigidBody.
  w.broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&w.rule);
  // The complement always differs from the game's version, so the first sync cannot return early.
  w.version = ~game.bodiesVersion();
  w.sync();
  // Teleports from before the copy was made are already in its starting pose and must not count as
  // resets.
  w.busTeleports = game.teleports(chassis);
}

BareCopy::~BareCopy() {
  Impl& w = *m_impl;
  // The copies are destroyed before the world is, so they have to leave it first or its destructor
  // would reach freed bodies.
  for (auto& c : w.bodies) w.world.removeRigidBody(c.rb.get());
}

void BareCopy::step(float dt) {
  Impl& w = *m_impl;
  w.sync();
  for (Impl::Copy& c : w.bodies)
    if (c.id != w.chassisId) w.follow(c);
  // The bus's drag is the game's rule of the moment (coasting, a brake zone).
  const float busDrag = w.game.linearDrag(w.chassisId);
  w.driveBus(dt);
  for (Impl::Copy& c : w.bodies) {
    btRigidBody& rb = *c.rb;
    if (c.motion != phys::MotionType::Dynamic || !rb.isActive() || rb.isKinematicObject()) continue;
    const float linear = c.id == w.chassisId ? busDrag : c.linearDrag;
    // Dividing by 1 + drag * dt slows the body without ever reversing it, however large the drag.
    // With drag 0.5 and dt 0.02 the factor is 1 / 1.01, so 10 m/s becomes about 9.9.
    if (linear > 0) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + linear * dt)));
    if (c.angularDrag > 0) rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + c.angularDrag * dt)));
  }
  // Zero substeps makes Bullet take a single step of exactly dt, with no time carried over to the
  // next call.
  w.world.stepSimulation(dt, 0, dt);
}

glm::vec3 BareCopy::busPosition() const {
  const Impl& w = *m_impl;
  return w.chassis ? w.origin(w.chassis->getWorldTransform()) : glm::vec3(0);
}

float BareCopy::busSpeedKmh() const {
  const Impl& w = *m_impl;
  return w.chassis ? float(w.chassis->getLinearVelocity().length()) * kMsToKmh : 0.0f;
}

int BareCopy::wheelCount() const { return m_impl->vehicle ? m_impl->vehicle->getNumWheels() : 0; }

// Contacts date from the last updateVehicle, so while the bus is scripted this keeps the count of
// its last driven step.
int BareCopy::wheelsOnGround() const {
  int n = 0;
  for (int i = 0; i < wheelCount(); ++i) n += m_impl->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
  return n;
}

int BareCopy::dynamicBodies() const {
  int n = 0;
  for (const Impl::Copy& c : m_impl->bodies) n += c.motion == phys::MotionType::Dynamic && c.id != m_impl->chassisId;
  return n;
}

int BareCopy::sleepingBodies() const {
  int n = 0;
  for (const Impl::Copy& c : m_impl->bodies)
    n += c.motion == phys::MotionType::Dynamic && c.id != m_impl->chassisId && c.rb->getActivationState() == ISLAND_SLEEPING;
  return n;
}

int BareCopy::bodyCount() const { return int(m_impl->bodies.size()); }
int BareCopy::busResets() const { return m_impl->resets; }
int BareCopy::propsSetLoose() const { return m_impl->loosened; }

// Counts as BareCopy::dynamicBodies does, without the bus and without disabled bodies, so the two
// numbers can be compared.
int dynamicBodies(const phys::World& game, phys::BodyId chassis) {
  int n = 0;
  for (phys::BodyId id : game.bodies()) n += game.isEnabled(id) && id != chassis && game.motionType(id) == phys::MotionType::Dynamic;
  return n;
}

int sleepingBodies(const phys::World& game, phys::BodyId chassis) {
  int n = 0;
  for (phys::BodyId id : game.bodies())
    n += game.isEnabled(id) && id != chassis && game.motionType(id) == phys::MotionType::Dynamic && game.isSleeping(id);
  return n;
}

}  // namespace bd::bench
