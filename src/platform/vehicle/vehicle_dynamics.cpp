// SPDX-License-Identifier: Apache-2.0
// The raycast vehicle on a World chassis: wheel rays, pedal rules, steering and read-outs.
#include "platform/vehicle/vehicle_dynamics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/core/log.h"
#include "platform/physics/bullet_bridge.h"

namespace bd::vehicle {

namespace {

using phys::bridge::toBt;
using phys::bridge::toGlm;

constexpr float kMsToKmh = 3.6f;
// Engine revs: idle level and how quickly the needle follows (seconds).
constexpr float kIdleRevs = 0.15f;
// Smoothing time of the needle: each step closes dt / 0.2 of the gap to the target, so a 0.02 s
// step closes a tenth of it.
constexpr float kRevsLag = 0.2f;
// The gears split 0..maxSpeed into equal bands: at a maximum of 110 km/h each is 22 km/h wide.
constexpr int kGears = 5;

// Casts the wheel rays against the world's solid bodies, skipping the chassis and triggers, and
// remembers what each wheel stands on.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(const phys::World& world, phys::BodyId chassis) : m_world(world), m_chassis(chassis) {}

  // Must run before every updateVehicle(). castRay() appends one entry per wheel and ground()
  // reads them by wheel index, so entries left from the last step would be taken for this step's
  // wheels.
  void beginUpdate(const btCollisionObject* chassisObject) {
    m_chassisObject = chassisObject;
    m_grounds.clear();
  }
  btRigidBody* ground(std::size_t wheel) const { return wheel < m_grounds.size() ? m_grounds[wheel] : nullptr; }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    phys::bridge::SolidHit hit;
    if (!phys::bridge::castSolidRay(m_world, from, to, m_world.layer(m_chassis), m_chassisObject, hit)) {
      // A miss takes a slot too; otherwise the ground of wheel 2 would be read as that of wheel 1.
      // Bullet takes the null result as a wheel in the air.
      m_grounds.push_back(nullptr);
      return nullptr;
    }
    result.m_hitPointInWorld = hit.point;
    result.m_hitNormalInWorld = hit.normal;
    // Bullet gets the suspension length from this fraction. The preset's ray is 0.8 + 0.5 = 1.3 m
    // long, so a hit at 0.9 lies 1.17 m down and leaves 0.67 m of suspension after the wheel
    // radius.
    result.m_distFraction = hit.fraction;
    m_grounds.push_back(hit.body);
    return hit.body;
  }

 private:
  const phys::World& m_world;
  phys::BodyId m_chassis;
  const btCollisionObject* m_chassisObject = nullptr;
  std::vector<btRigidBody*> m_grounds;
};

// Bullet's vehicle takes every road as fixed ground. On a kinematic road (a moving platform) the
// tyres grip the road's own motion instead, so the bus rides along with it.
class RaycastVehicle final : public btRaycastVehicle {
 public:
  RaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, WheelRaycaster* raycaster)
      : btRaycastVehicle(tuning, chassis, raycaster), m_raycaster(raycaster) {}

  // Bullet calls this after the wheel rays of the same update, so ground(i) is already this
  // step's. The swap has to come before the base call, which reads m_groundObject, and is repeated
  // each step because every ray cast resets that pointer.
  void updateFriction(btScalar timeStep) override {
    for (int i = 0; i < getNumWheels(); ++i) {
      btWheelInfo& wheel = m_wheelInfo[i];
      btRigidBody* ground = m_raycaster->ground(std::size_t(i));
      if (wheel.m_raycastInfo.m_isInContact && ground && ground->isKinematicObject())
        wheel.m_raycastInfo.m_groundObject = ground;
    }
    btRaycastVehicle::updateFriction(timeStep);
  }

 private:
  WheelRaycaster* m_raycaster;
};

}  // namespace

// The vehicle keeps a raw pointer to the raycaster, so the raycaster is declared first and
// destroyed last.
struct VehicleDynamics::Impl {
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<RaycastVehicle> vehicle;
  // Bullet's own connection points are relative to the centre of mass; these let the wheel poses
  // start from the body's origin.
  std::vector<glm::vec3> connections;  // chassis-local, origin frame
};

phys::BodyId VehicleDynamics::createChassis(phys::World& world, const VehicleSpec& build, const glm::vec3& position,
                                            const glm::quat& rotation, int layer, std::uint64_t user) {
  phys::BodyDesc d;
  d.shapes.push_back(phys::Shape::box(build.chassisHalfExtents));
  d.motion = phys::MotionType::Dynamic;
  d.mass = build.mass;
  d.centreOfMass = build.centreOfMass;
  d.position = position;
  d.rotation = rotation;
  d.layer = layer;
  d.user = user;
  d.friction = 0.3f;  // the body scraping along a wall or the road
  // Wheel forces do not wake a sleeping Bullet body, so a parked bus that fell asleep would ignore
  // the gas.
  d.canSleep = false;
  return world.createBody(d);
}

VehicleDynamics::VehicleDynamics(phys::World& world, phys::BodyId chassis, const VehicleSpec& build)
    : m_world(world), m_chassis(chassis), m_build(build) {
  if (!world.exists(chassis) || world.motionType(chassis) != phys::MotionType::Dynamic) {
    log::warn("vehicle: the chassis body is missing or not dynamic");
    return;
  }
  // The negated test also catches NaN. The mass has to be settled before addWheels(), which
  // divides by it.
  if (!(m_build.mass > 0.0f) || !std::isfinite(m_build.mass)) {
    log::warn("vehicle: the chassis needs a mass above 0 kg, 1000 kg used");
    m_build.mass = 1000.0f;
  }
  world.setMass(chassis, m_build.mass);
  world.setCentreOfMass(chassis, m_build.centreOfMass);
  world.setCanSleep(chassis, false);
  btRigidBody* body = phys::bridge::rigidBody(world, chassis);

  m_impl = std::make_unique<Impl>();
  m_impl->raycaster = std::make_unique<WheelRaycaster>(world, chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  m_impl->vehicle = std::make_unique<RaycastVehicle>(tuning, body, m_impl->raycaster.get());
  // Right is X, up is Y and forward is Z, matching the +Z that forwardSpeedKmh() measures along.
  m_impl->vehicle->setCoordinateSystem(0, 1, 2);
  // The floor of 9.81 keeps the suspension limit from shrinking in weak or zero gravity. 10000 kg
  // gives 98100 N, hence at most 196200 N per wheel. Gravity is read only here, so a later change
  // leaves the limit as it was.
  addWheels(*m_impl->vehicle, m_build, m_build.mass * std::max(9.81f, glm::length(world.gravity())));
  for (const WheelSpec& w : m_build.wheels) m_impl->connections.push_back(w.connection);
  // Sets each suspension to its rest length, so poses read before the first step are already
  // sensible.
  m_impl->vehicle->resetSuspension();
}

// Wheels are added in the order of build.wheels, and that index is shared by the commands, the
// connections and the recorded grounds. Bullet multiplies spring and damper forces by the chassis
// mass, hence the division: 250000 N/m on 10000 kg becomes 25. `build.mass` must be above 0.
void addWheels(btRaycastVehicle& vehicle, const VehicleSpec& build, float weight) {
  btRaycastVehicle::btVehicleTuning tuning;
  for (const WheelSpec& w : build.wheels) {
    // Bullet's suspension constants are per kilogram of chassis.
    tuning.m_suspensionStiffness = std::max(0.0f, w.stiffness) / build.mass;
    tuning.m_suspensionCompression = std::max(0.0f, w.damping) / build.mass;
    tuning.m_suspensionDamping = std::max(0.0f, w.damping) / build.mass;
    // Bullet wants centimetres. With travel equal to the rest length, a fully compressed wheel
    // rises to its connection point and no further.
    tuning.m_maxSuspensionTravelCm = std::max(0.0f, w.suspensionRestLength) * 100.0f;
    tuning.m_frictionSlip = std::max(0.0f, w.frictionSlip);
    tuning.m_maxSuspensionForce = 2.0f * weight;  // one wheel may briefly carry twice the bus
    // A Bullet body's origin is its centre of mass: the preset's connection height of -0.9 becomes
    // -0.9 + 0.5 = -0.4.
    btVector3 cs = toBt(w.connection - build.centreOfMass);
    btWheelInfo& info = vehicle.addWheel(cs, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                         std::max(0.0f, w.suspensionRestLength), std::max(0.01f, w.radius),
                                         tuning, w.steers);
    info.m_rollInfluence = build.rollInfluence;
  }
}

VehicleDynamics::~VehicleDynamics() = default;

bool VehicleDynamics::valid() const { return m_impl && m_impl->vehicle; }

// A negative or non-finite value leaves the old limit in place. Zero is accepted and stops forward
// drive, while reverse keeps its own limit. The limit also scales the steering lock and the gear
// bands of the revs.
void VehicleDynamics::setMaxSpeed(float kmh) {
  if (std::isfinite(kmh) && kmh >= 0.0f) m_build.maxSpeed = kmh;
}

void VehicleDynamics::setDrivenExternally(bool external) {
  if (m_external == external) return;
  m_external = external;
  if (m_world.exists(m_chassis)) m_world.setKinematic(m_chassis, external);
}

// The chassis keeps its pose and velocity. The revs jump straight to their resting value instead
// of easing there, and an inert vehicle still has its own fields cleared.
void VehicleDynamics::reset() {
  m_steerAngle = 0.0f;
  m_revs = m_engineOn ? kIdleRevs : 0.0f;
  if (!valid()) return;
  for (int i = 0; i < m_impl->vehicle->getNumWheels(); ++i) {
    btWheelInfo& w = m_impl->vehicle->getWheelInfo(i);
    w.m_rotation = 0;
    w.m_deltaRotation = 0;
    w.m_steering = 0;
    w.m_engineForce = 0;
    w.m_brake = 0;
  }
}

void VehicleDynamics::step(const VehicleInput& rawInput, float dt) {
  if (!valid() || !(dt > 0.0f) || !std::isfinite(dt)) return;
  const VehicleInput in = clampedInput(rawInput);
  const float fwd = forwardSpeedKmh();
  const float speed = speedKmh();

  // Engine revs follow a five-gear automatic box: the needle climbs through each gear's band.
  float revsTarget = 0.0f;
  if (m_engineOn) {
    float frac = m_build.maxSpeed > 0.0f ? std::clamp(std::fabs(fwd) / m_build.maxSpeed, 0.0f, 1.0f) : 0.0f;
    // At 55 of 110 km/h g is 2.5: gear 2, halfway through its band, so moving is 0.65 and the
    // target 0.15 + 0.85 * 0.65 = 0.70.
    float g = frac * kGears;
    // At full speed g is 5; the cap keeps gear 4 with `within` at 1, so the needle stays at the
    // top.
    int gear = std::min(int(g), kGears - 1);
    float within = g - float(gear);
    float moving = gear == 0 ? within : 0.3f + 0.7f * within;
    revsTarget = kIdleRevs + (1.0f - kIdleRevs) * moving;
    // A pressed pedal raises the revs even at a standstill, to 0.45 when fully down. The brake
    // counts as well because it also drives the bus backwards.
    revsTarget = std::max(revsTarget, kIdleRevs + 0.3f * std::max(in.gas, in.brake));
  }
  m_revs += (revsTarget - m_revs) * std::min(1.0f, dt / kRevsLag);
  // The easing only approaches zero, so the last trace is cut off.
  if (revsTarget == 0.0f && m_revs < 1e-3f) m_revs = 0.0f;  // the engine has stopped

  // Placed after the revs so that the engine sound goes on while something else moves the bus;
  // steering and wheel forces stay as they were.
  if (m_external || !m_world.exists(m_chassis) || !m_world.isEnabled(m_chassis) ||
      m_world.motionType(m_chassis) != phys::MotionType::Dynamic)
    return;

  applyPedalRules(m_build, in, fwd, speed, m_engineOn, dt, m_steerAngle, m_commands);
  RaycastVehicle& v = *m_impl->vehicle;
  for (int i = 0; i < v.getNumWheels(); ++i) {
    const WheelCommand& c = m_commands[std::size_t(i)];
    v.setSteeringValue(c.steer, i);
    v.applyEngineForce(c.engine, i);
    // Bullet brakes a wheel only while its engine force is zero. The pedal rules keep to that:
    // they set either drive or brake, and a handbraked wheel gets no drive.
    v.setBrake(c.brake, i);
  }
  m_impl->raycaster->beginUpdate(phys::bridge::rigidBody(m_world, m_chassis));
  v.updateVehicle(dt);
}

// Sideways and vertical motion count too, so a falling bus has speed here but little in
// forwardSpeedKmh().
float VehicleDynamics::speedKmh() const { return glm::length(m_world.linearVelocity(m_chassis)) * kMsToKmh; }

float VehicleDynamics::forwardSpeedKmh() const {
  glm::vec3 forward = m_world.rotation(m_chassis) * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::dot(m_world.linearVelocity(m_chassis), forward) * kMsToKmh;
}

bool VehicleDynamics::drivingForwards() const { return forwardSpeedKmh() >= -0.5f; }

// Zero for an inert vehicle, so the index checks below also guard against a null m_impl.
std::size_t VehicleDynamics::wheelCount() const { return valid() ? std::size_t(m_impl->vehicle->getNumWheels()) : 0; }

WheelPose VehicleDynamics::wheelPose(std::size_t wheel) const {
  WheelPose pose;
  if (wheel >= wheelCount()) return pose;
  const btWheelInfo& info = m_impl->vehicle->getWheelInfo(int(wheel));
  glm::vec3 origin = m_world.position(m_chassis);
  glm::quat rot = m_world.rotation(m_chassis);
  glm::vec3 hardPoint = origin + rot * m_impl->connections[wheel];
  pose.position = hardPoint + rot * glm::vec3(0.0f, -float(info.m_raycastInfo.m_suspensionLength), 0.0f);
  glm::quat steer = glm::angleAxis(float(info.m_steering), glm::vec3(0.0f, 1.0f, 0.0f));
  glm::quat spin = glm::angleAxis(float(info.m_rotation), glm::vec3(1.0f, 0.0f, 0.0f));
  pose.rotation = glm::normalize(rot * steer * spin);
  return pose;
}

// wheelPose() is this pose carried through the chassis position and rotation; a change to one
// belongs in the other.
WheelPose VehicleDynamics::wheelLocalPose(std::size_t wheel) const {
  WheelPose pose;
  if (wheel >= wheelCount()) return pose;
  const btWheelInfo& info = m_impl->vehicle->getWheelInfo(int(wheel));
  pose.position = m_impl->connections[wheel] + glm::vec3(0.0f, -float(info.m_raycastInfo.m_suspensionLength), 0.0f);
  const glm::quat steer = glm::angleAxis(float(info.m_steering), glm::vec3(0.0f, 1.0f, 0.0f));
  const glm::quat spin = glm::angleAxis(float(info.m_rotation), glm::vec3(1.0f, 0.0f, 0.0f));
  pose.rotation = glm::normalize(steer * spin);
  return pose;
}

// Tells what the last updateVehicle() found; it is not refreshed while the vehicle is driven
// externally.
bool VehicleDynamics::wheelInContact(std::size_t wheel) const {
  if (wheel >= wheelCount()) return false;
  return m_impl->vehicle->getWheelInfo(int(wheel)).m_raycastInfo.m_isInContact;
}

bool VehicleDynamics::anyWheelInContact() const {
  for (std::size_t i = 0; i < wheelCount(); ++i)
    if (wheelInContact(i)) return true;
  return false;
}

}  // namespace bd::vehicle
