// SPDX-License-Identifier: Apache-2.0
#include "platform/vehicle/controller/vehicle_controller.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/vehicle/handling.h"
#include "platform/vehicle/vehicle_dynamics.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {
// What every controller of the run shares: the game's link and the input settings.
struct Controls {
  // Each callback may be empty; the code here tests it before calling and falls back to a default
  // or skips the step.
  VehicleGameLink link;
  // One value for the whole run: while set, it drives each controller that is not driven
  // externally.
  std::optional<DriveInput> override;
  bool mobileSetting = false;
  MobileInputMode mobileInput = MobileInputMode::TouchButtons;
};
Installed<Controls> g_controls;  // made by the engine
constexpr int kFailSurfaceLayer = 12;   // the bus's position over these surfaces is recorded
constexpr float kGroundDistance = 1.5f;  // metres: on the ground when the probe hits this close
constexpr float kProbeMargin = 0.1f;     // metres the first look down reaches past that
constexpr float kSpeedBarFull = 220.0f;  // km/h of a full speed bar
constexpr float kStaticCompression = 0.1f;  // metres the springs give under the bus at rest
constexpr float kSpringDamping = 0.4f;      // of critical damping, per wheel
constexpr float kHandbrakeShare = 0.5f;     // of the full brake force, on the handbrake wheels

// The pose of `t` in the frame of `bus` (an ancestor), from the local poses between them; false
// when `bus` is not an ancestor.
bool poseInBus(const Transform* t, const Transform* bus, Vec3& position, Quat& rotation) {
  // Starts at the origin of `t` and climbs one parent per pass, applying scale, then rotation,
  // then translation. A wheel at (1, 0, 0) under an unrotated, unscaled axle at (0, 0, 3) comes
  // out at (1, 0, 3). When `t` is the bus itself, the result is the identity pose.
  position = Vec3(0);
  rotation = Quat(1, 0, 0, 0);
  for (; t && t != bus; t = t->parent()) {
    position = t->localRotation() * (t->localScale() * position) + t->localPosition();
    rotation = t->localRotation() * rotation;
  }
  // The climb ends at the bus or past the root. In the second case the outputs are not in the
  // bus's frame and must not be used.
  return t == bus;
}
}  // namespace

void VehicleRating::describe(TypeBuilder<VehicleRating>& t) {
  t.field("speed", &VehicleRating::speed).field("Power", &VehicleRating::Power).field("ChargeCapacity", &VehicleRating::ChargeCapacity);
}

VehicleGameLink& VehicleGameLink::get() { return g_controls->link; }

EnginePart VehicleGameLink::enginePart() { return g_controls.make(); }

// Passing nullopt hands the buses back to playerInput().
void VehicleController::setInputOverride(std::optional<DriveInput> input) { g_controls->override = input; }
std::optional<DriveInput> VehicleController::inputOverride() { return g_controls->override; }
// Returns a reference so that the caller can assign the function. It lives in its own static, made
// on first use, so it does not depend on g_controls. While empty and with no override, the input
// is all zeros.
std::function<DriveInput(const VehicleController&)>& VehicleController::playerInput() {
  static std::function<DriveInput(const VehicleController&)> f;
  return f;
}
void VehicleController::setMobileInputSetting(bool mobile) { g_controls->mobileSetting = mobile; }
bool VehicleController::mobileInputSetting() { return g_controls->mobileSetting; }
void VehicleController::setMobileInput(MobileInputMode mode) { g_controls->mobileInput = mode; }
MobileInputMode VehicleController::mobileInput() { return g_controls->mobileInput; }

// The lookup is repeated for as long as the cached reference is empty, so a body added later is
// still found. Callers must handle null.
Rigidbody* VehicleController::rigidbody() const {
  if (!m_rigidbody) m_rigidbody = object().getBehaviour<Rigidbody>();
  return m_rigidbody.get();
}

// The flag is kept even before the physics exists; ensureDynamics hands it to the dynamics it
// makes.
void VehicleController::setEngine(bool on) {
  m_engineOn = on;
  if (m_dynamics) m_dynamics->setEngineOn(on);
}

// While the bus is driven externally the dynamics is not stepped, so the speed comes from the
// body's velocity instead, vertical part included: 10 m/s gives 36 km/h. Without a body it is 0.
float VehicleController::speed() const {
  if (m_dynamics && m_dynamics->valid() && !m_external) return m_dynamics->speedKmh();
  if (Rigidbody* rb = rigidbody()) return glm::length(rb->velocity()) * 3.6f;
  return 0.0f;
}

// The same bonus goes on all three bars: 40/45/50 with 10 points gives 50/55/60. No upper limit is
// applied here.
VehicleRating VehicleController::bars() const {
  const VehicleGameLink& link = VehicleGameLink::get();
  const int bonus = (link.barBonus && vehicleNumber >= 0) ? link.barBonus(vehicleNumber) : 0;
  return {rating.speed + bonus, rating.Power + bonus, rating.ChargeCapacity + bonus};
}

namespace {
vehicle::Handling handlingOf(const VehicleRating& b, float mass) {
  return vehicle::handlingFromBars({float(b.speed), float(b.Power), float(b.ChargeCapacity)}, mass);
}
}  // namespace

// A speed that was set wins, and 0 counts as set; only the negative start value means unset. Next
// comes the running dynamics, and before that exists the figure is worked out from the bars.
float VehicleController::maxSpeed() const {
  if (m_maxSpeedSet >= 0.0f) return m_maxSpeedSet;
  if (m_dynamics) return m_dynamics->maxSpeed();
  return handlingOf(bars(), mass).maxSpeedKmh;
}

// Once the dynamics exists this is the force it was built with, so a later change to the bars does
// not show here; before that it follows the bars.
float VehicleController::engineForce() const {
  return m_dynamics ? m_dynamics->build().engineForce : handlingOf(bars(), mass).engineForce;
}

float VehicleController::brakeForce() const {
  return m_dynamics ? m_dynamics->build().brakeForce : handlingOf(bars(), mass).brakeForce;
}

// Negative, NaN and infinite values all become 0, so this cannot bring back the top speed of the
// bars. The value is stored as well as passed on because build() uses it for any dynamics made
// later.
void VehicleController::setMaxSpeed(float kmh) {
  m_maxSpeedSet = std::isfinite(kmh) ? std::max(0.0f, kmh) : 0.0f;
  if (m_dynamics) m_dynamics->setMaxSpeed(m_maxSpeedSet);
}

void VehicleController::setAudioVolume(float v) {
  // `v == v` fails only for NaN, which std::clamp would let through; it becomes 0.
  m_audioVolume = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f);
  if (AudioSource* s = m_engineSource.get()) s->setVolume(m_audioVolume);
}

// A bus without dynamics counts as driving forwards.
bool VehicleController::drivingForwards() const { return !m_dynamics || m_dynamics->drivingForwards(); }

void VehicleController::setDrivenExternally(bool external) {
  // Set before ensureDynamics, which copies the flag into a dynamics it makes; the call after that
  // covers one that already existed.
  m_external = external;
  ensureDynamics();
  if (m_dynamics) m_dynamics->setDrivenExternally(external);
}

// Only the yaw is kept, so a tipped bus ends up level. Both velocities are cleared, or the bus
// would carry its old motion to the new place, and the dynamics is reset last, once the pose is
// final.
void VehicleController::place(const Vec3& position, float yawDegrees) {
  const Quat q = quatFromEuler({0, yawDegrees, 0});
  if (Rigidbody* rb = rigidbody()) {
    rb->setPose(position, q);
    rb->setVelocity(Vec3(0));
    rb->setAngularVelocity(Vec3(0));
  } else {
    transform().setPosition(position);
    transform().setRotation(q);
  }
  if (m_dynamics) m_dynamics->reset();
}

// Empty references stay in the list as null. A wheel's index decides its role in build() and its
// pose in updateWheels, so dropping one would shift all those after it.
std::vector<Transform*> VehicleController::allWheels() const {
  std::vector<Transform*> out;
  for (const auto* list : {&wheels, &trailingWheels})
    for (const Ref<Transform>& w : *list) out.push_back(w.get());
  return out;
}

void VehicleController::rememberWheels() {
  m_wheelRest.clear();
  for (Transform* w : allWheels()) {
    Vec3 p;
    Quat q;
    if (!w || !poseInBus(w, &transform(), p, q)) {
      // All or nothing: with one wheel missing or outside the bus the list is emptied, and build()
      // then uses the preset's wheels.
      m_wheelRest.clear();
      return;
    }
    m_wheelRest.push_back(p);
  }
}

void VehicleController::onCreate() {
  // Before any frame moves them: where the scene put the wheels is where they are.
  rememberWheels();
  const VehicleGameLink& link = VehicleGameLink::get();
  if (link.storedSoundVolume) m_audioVolume = std::clamp(link.storedSoundVolume(), 0.0f, 1.0f);
  // Without a clip no source is made and m_engineSource stays empty, which is why its users test
  // it. A source already on the object is reused.
  if (engineClip) {
    AudioSource* src = object().getBehaviour<AudioSource>();
    if (!src) src = object().addBehaviour<AudioSource>();
    src->clip = engineClip;
    src->loop = true;
    src->setVolume(m_audioVolume);
    m_engineSource = src;
  }
}

// Starts from the bus preset and overwrites what the scene data and the bars decide. The result is
// a snapshot: changing the fields afterwards has no effect until ensureDynamics builds again.
vehicle::VehicleSpec VehicleController::build() const {
  vehicle::VehicleSpec setup = vehicle::busPreset();
  const vehicle::Handling h = handlingOf(bars(), mass);
  setup.mass = mass;
  setup.engineForce = h.engineForce;
  setup.brakeForce = h.brakeForce;
  setup.handbrakeForce = kHandbrakeShare * h.brakeForce;
  setup.maxSpeed = m_maxSpeedSet >= 0.0f ? m_maxSpeedSet : h.maxSpeedKmh;
  setup.maxSteerAngle = maxSteerAngle;
  setup.reverseMaxSpeed = reverseMaxSpeedKmh;
  // The preset's chassis is centred on the body's origin; this bus's origin is chassisHeight lower.
  setup.centreOfMass.y += chassisHeight;
  // The first four indices have fixed roles (two steered, two driven), so fewer wheels than that
  // cannot be used.
  if (m_wheelRest.size() >= 4) {
    // The bus's own wheels: springs that give kStaticCompression under its weight.
    const float restLength = setup.wheels.front().suspensionRestLength;
    // Each wheel carries an equal share of the weight. With 10000 kg on four wheels that is 24525
    // N, so a give of 0.1 m needs a stiffness of 245250 N/m, and 0.4 of critical damping for 2500
    // kg is about 19800 N·s/m.
    const float perWheel = setup.mass * 9.81f / float(m_wheelRest.size());
    const float stiffness = perWheel / kStaticCompression;
    const float damping = kSpringDamping * 2.0f * std::sqrt(stiffness * setup.mass / float(m_wheelRest.size()));
    // A copy, not a reference: the list it comes from is cleared on the next line.
    const vehicle::WheelSpec like = setup.wheels.front();
    setup.wheels.clear();
    for (std::size_t i = 0; i < m_wheelRest.size(); ++i) {
      vehicle::WheelSpec w = like;
      // The spring's top sits its compressed length above the wheel's centre, so the bus at rest
      // has its wheels where the scene put them. A rest length of 0.5 m, for example, puts it 0.4
      // m up.
      w.connection = m_wheelRest[i] + Vec3(0, restLength - kStaticCompression, 0);
      w.radius = wheelRadius;
      w.stiffness = stiffness;
      w.damping = damping;
      // Wheels 0 and 1 steer fully, and those from 4 on only with a trailingSteer other than 0.
      // Wheels 2 and 3 also get that factor below, but it is idle because they do not steer.
      w.steers = i < 2 || (i >= 4 && trailingSteer != 0.0f);
      w.steerFactor = i < 2 ? 1.0f : trailingSteer;
      w.driven = i == 2 || i == 3;
      w.handbrake = w.driven;
      w.braked = true;
      setup.wheels.push_back(w);
    }
  } else {
    // The preset's wheels move up by the same amount as the centre of mass, which keeps their
    // relative heights.
    for (auto& w : setup.wheels) w.connection.y += chassisHeight;
  }
  return setup;
}

// Runs at each physics step and returns early when there is nothing to do. If the body is missing
// or inactive it simply tries again next time.
void VehicleController::ensureDynamics() {
  Rigidbody* rb = rigidbody();
  if (!rb || !rb->isActiveAndEnabled()) return;
  // The body may not have been made yet; a sync gives the physics system the chance to do so
  // before giving up for this step.
  if (rb->body() == phys::kNoBody) PhysicsSystem::get().sync();
  if (rb->body() == phys::kNoBody) return;
  // A changed body id means the dynamics belongs to a body no longer in use, so a new one is built
  // for the new id.
  if (m_dynamics && m_chassisBody == rb->body()) return;
  const vehicle::VehicleSpec setup = build();
  // The body weighs what the bus does (collisions and blasts push it by that).
  rb->setMass(setup.mass);
  m_chassisBody = rb->body();
  m_dynamics = std::make_unique<vehicle::VehicleDynamics>(PhysicsSystem::get().world(), m_chassisBody, setup);
  // A new dynamics knows nothing of earlier setEngine and setDrivenExternally calls, so both
  // states are handed over again. A set top speed already came in through build().
  m_dynamics->setEngineOn(m_engineOn);
  m_dynamics->setDrivenExternally(m_external);
  // The same base value applyDrag uses; an externally driven bus does not run applyDrag, so it
  // needs a start value here.
  rb->setDrag(0.05f);
}

void VehicleController::onActivate() {
  if (AudioSource* s = m_engineSource.get()) {
    s->setVolume(m_audioVolume);
    s->Play();
  }
}

void VehicleController::onDeactivate() {
  if (AudioSource* s = m_engineSource.get()) s->Stop();
}

void VehicleController::onDestroy() { m_dynamics.reset(); }

void VehicleController::probeGround() {
  const VehicleGameLink& link = VehicleGameLink::get();
  const LayerMask mask = link.groundCheckMask ? link.groundCheckMask() : LayerMask::everything();
  Rigidbody* rb = rigidbody();
  // Passed to both rays so that they do not stop at the bus's own body, where they start.
  const phys::BodyId self = rb ? rb->body() : phys::kNoBody;
  // Down along the bus's own axis, unlimited length; triggers are not ground. A surface a little
  // past the ground distance is the first one the unlimited ray would meet too, so the long look
  // down (past the world's bottom) is taken only when the bus is in the air.
  const Vec3 from = transform().position(), down = -transform().up();
  PhysicsSystem& physics = PhysicsSystem::get();
  auto hit = physics.raycast(from, down, kGroundDistance + kProbeMargin, mask, false, self);
  if (!hit) hit = physics.raycast(from, down, std::numeric_limits<float>::infinity(), mask, false, self);
  if (!hit) return;  // nothing below: both values keep their state
  // The short ray reaches 1.6 m, so a hit at 1.55 m is found by it and still counts as being in
  // the air.
  m_onGround = hit->distance <= kGroundDistance;
  // The long ray makes this work at any height, so a bus flying over such a surface is recorded
  // too. What is stored is the bus's position, not the point that was hit.
  if (hit->collider && hit->collider->object().layer() == kFailSurfaceLayer && link.setRayHitPoint)
    link.setRayHitPoint(transform().position());
}

// The brake zone comes first, so a bus coasting inside it gets 0.5 and not 1.0. The drag is
// written at each step because the body would otherwise keep the last value after the condition
// ends. At 30 km/h forwards with no gas, the bus gets 1.0 on the ground and 0.05 in the air.
void VehicleController::applyDrag() {
  Rigidbody* rb = rigidbody();
  if (!rb) return;
  const VehicleGameLink& link = VehicleGameLink::get();
  float drag = 0.05f;
  if (link.inBrakeZone && link.inBrakeZone())
    drag = 0.5f;
  else if (m_input.gas <= 0.1f && speed() > 0.5f && drivingForwards() && m_onGround)
    drag = 1.0f;  // coasting
  rb->setDrag(drag);
}

// The order matters: the dynamics must exist first, then the input is chosen and clamped, then the
// drag rule reads that input, and only then does the physics step use both.
void VehicleController::onPhysicsStep() {
  ensureDynamics();
  const VehicleGameLink& link = VehicleGameLink::get();
  if (m_external) {
    // Zeroed rather than left alone, so the input getters and the brake lights do not go on
    // showing the last pedals.
    m_input = DriveInput{};
  } else {
    if (g_controls->override)
      m_input = *g_controls->override;
    else if (playerInput())
      m_input = playerInput()(*this);
    else
      m_input = DriveInput{};
    // Override and player input both pass through here, so the rest of the class can rely on these
    // ranges. Steering is the only signed one.
    m_input.gas = std::clamp(m_input.gas, 0.0f, 1.0f);
    m_input.brake = std::clamp(m_input.brake, 0.0f, 1.0f);
    m_input.steer = std::clamp(m_input.steer, -1.0f, 1.0f);
    m_input.handbrake = std::clamp(m_input.handbrake, 0.0f, 1.0f);
    applyDrag();
    if (m_dynamics)
      m_dynamics->step({m_input.gas, m_input.brake, m_input.steer, m_input.handbrake}, Time::fixedDeltaTime());
  }
  // Outside the branch above, so the bar also moves while the bus is driven externally. 110 km/h
  // fills half of it.
  if (link.speedBar)
    if (Image* bar = link.speedBar()) bar->setFillAmount(speed() / kSpeedBarFull);
}

void VehicleController::updateWheels() {
  if (!m_dynamics || !m_dynamics->valid()) return;
  // Wheels hang under the bus's own object: their poses in the chassis's frame need no world
  // maths, only the local poses of the objects between the wheel and the bus.
  Transform* bus = &transform();
  const std::vector<Transform*> visual = allWheels();
  // The counts can differ, for instance when fewer than four visual wheels made build() keep the
  // preset's.
  const std::size_t n = std::min(visual.size(), m_dynamics->wheelCount());
  // Wheels in a row under the same parent share one climb through poseInBus; the pose is worked
  // out again only when the parent changes.
  Transform* lastParent = nullptr;
  Vec3 parentPos(0);
  Quat parentRot(1, 0, 0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    Transform* w = visual[i];
    if (!w) continue;
    Transform* parent = w->parent();
    if (parent != lastParent) {
      lastParent = parent;
      if (!poseInBus(parent, bus, parentPos, parentRot)) {  // not under the bus: place it in the world instead
        const vehicle::WheelPose world = m_dynamics->wheelPose(i);
        w->setPositionAndRotation(world.position, world.rotation);
        // Forgets the failed parent, so a sibling wheel tests it again and does not use the pose
        // that poseInBus left behind.
        lastParent = nullptr;
        continue;
      }
    }
    const vehicle::WheelPose pose = m_dynamics->wheelLocalPose(i);
    // Turns the pose from the bus's frame into the parent's. With an unrotated parent at (0, 0,
    // 3), a wheel at (1, 0.5, 3.2) gets the local position (1, 0.5, 0.2).
    const Quat inv = glm::inverse(parentRot);
    w->setLocalPosition(inv * (pose.position - parentPos));
    w->setLocalRotation(inv * pose.rotation);
  }
}

void VehicleController::onFrame() {
  probeGround();
  updateWheels();
  // The lights need at least half a pedal; lighter braking leaves them off. The values are those
  // of the latest physics step.
  if (SceneObject* lights = brakeLights.get()) lights->setActive(m_input.brake >= 0.5f || m_input.handbrake >= 0.5f);
  if (AudioSource* s = m_engineSource.get()) {
    // With the engine off the sound goes on at the idle pitch of 0.6; revs of 0.5 give 1.2.
    const float revs = (m_dynamics && m_engineOn) ? m_dynamics->engineRevs() : 0.0f;
    s->setPitch(0.6f + 1.2f * revs);
  }
}

// Values worked out at run time, such as bars and forces, are given a getter only. The string is
// the name others see and may differ from the member, as with reverseMaxSpeed.
void VehicleController::describe(TypeBuilder<VehicleController>& t) {
  t.field("mass", &VehicleController::mass)
      .field("chassisHeight", &VehicleController::chassisHeight)
      .field("rating", &VehicleController::rating)
      .field("vehicleNumber", &VehicleController::vehicleNumber)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .field("trailingSteer", &VehicleController::trailingSteer)
      .property("maxSpeed", &VehicleController::maxSpeed, &VehicleController::setMaxSpeed)
      .field("reverseMaxSpeed", &VehicleController::reverseMaxSpeedKmh)
      .field("wheelRadius", &VehicleController::wheelRadius)
      .property("bars", &VehicleController::bars)
      .property("engineForce", &VehicleController::engineForce)
      .property("brakeForce", &VehicleController::brakeForce)
      .field("wheels", &VehicleController::wheels)
      .field("trailingWheels", &VehicleController::trailingWheels)
      .field("engineClip", &VehicleController::engineClip)
      .field("brakeLights", &VehicleController::brakeLights)
      .property("speed", &VehicleController::speed)
      .property("engineOn", &VehicleController::engineOn, &VehicleController::setEngine)
      .property("audioVolume", &VehicleController::audioVolume, &VehicleController::setAudioVolume)
      .property("onGround", &VehicleController::onGround)
      .property("gasInput", &VehicleController::gasInput)
      .property("brakeInput", &VehicleController::brakeInput)
      .property("steerInput", &VehicleController::steerInput)
      .property("handbrakeInput", &VehicleController::handbrakeInput)
      .property("drivenExternally", &VehicleController::drivenExternally);
}

// ---- camera ---------------------------------------------------------------------------------------------

VehicleCamera* VehicleCamera::find() { return findObjectOfType<VehicleCamera>(true); }

// Makes the first third-person frame jump straight to its place instead of gliding there.
void VehicleCamera::onFirstActive() { m_placed = false; }

// The length is measured once per target, so a collider resized later is not noticed. An 18 m box
// has a half length of 9 m, 3 m over the city bus's, so a distance of 14 becomes 17; a shorter bus
// adds nothing.
float VehicleCamera::followDistance() {
  const Transform* t = target.get();
  if (t != m_measured) {
    m_measured = t;
    m_extraBack = 0.0f;
    constexpr float kCityBusHalfLength = 6.0f;  // metres
    if (const BoxCollider* box = t ? t->object()->getBehaviour<BoxCollider>() : nullptr)
      m_extraBack = std::max(0.0f, box->size.z * std::abs(t->lossyScale().z) / 2.0f - kCityBusHalfLength);
  }
  return distance + m_extraBack;
}

void VehicleCamera::onLateFrame() {
  Transform& cam = transform();
  if (m_mode == Mode::Fixed) {
    Transform* fc = fixedCamera.get();
    if (!fc) return;
    cam.setPosition(fc->position());
    const bool jumping = VehicleGameLink::get().isJumping && VehicleGameLink::get().isJumping();
    if (jumping && target)
      cam.lookAt(target->position() + Vec3(0, lookHeight, 0));  // tracks the bus in the air
    else
      cam.setRotation(fc->rotation());
    // On return to third person the camera jumps behind the bus rather than sweeping over from the
    // fixed place.
    m_placed = false;
    return;
  }
  Transform* t = target.get();
  if (!t) return;
  // Flattened so that a bus on a slope does not raise or lower the camera. If it points almost
  // straight up or down, no heading is left and world -Z stands in.
  Vec3 back = -t->forward();
  back.y = 0;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : Vec3(0, 0, -1);
  const Vec3 wanted = t->position() + back * followDistance() + Vec3(0, height, 0);
  const float dt = Time::deltaTime();
  if (!m_placed) {
    cam.setPosition(wanted);
    m_placed = true;
  } else {
    // Covers a share of the remaining way: with a damping of 4 at 60 frames a second, about 0.067
    // per frame. The clamp stops a frame longer than 0.25 s from overshooting.
    cam.setPosition(glm::mix(cam.position(), wanted, clamp01(followDamping * dt)));
  }
  cam.lookAt(t->position() + Vec3(0, lookHeight, 0));
}

void VehicleCamera::describe(TypeBuilder<VehicleCamera>& t) {
  t.field("target", &VehicleCamera::target)
      .field("fixedCamera", &VehicleCamera::fixedCamera)
      .field("distance", &VehicleCamera::distance)
      .field("height", &VehicleCamera::height)
      .field("lookHeight", &VehicleCamera::lookHeight)
      .field("followDamping", &VehicleCamera::followDamping)
      .property("mode", &VehicleCamera::mode, &VehicleCamera::setMode)
      .op("ThirdPerson", &VehicleCamera::ThirdPerson)
      .op("FixedCamera", &VehicleCamera::FixedCamera);
}

// ---- settings panel -----------------------------------------------------------------------------------------

void VehicleSettingsPanel::onActivate() {
  const VehicleGameLink& link = VehicleGameLink::get();
  if (Toggle* t = autoBraking.get()) {
    // Set without notifying, so that showing the flag does not write it back through toggled. With
    // no callback the toggle shows on.
    t->setIsOnWithoutNotify(link.autoBraking ? link.autoBraking() : true);
    // Activation can happen many times; removing the handler first keeps it subscribed once.
    t->valueChanged.unsubscribe(this, &VehicleSettingsPanel::toggled);
    t->valueChanged.subscribe(this, &VehicleSettingsPanel::toggled);
  }
}

void VehicleSettingsPanel::onFirstActive() { ResetSettings(); }

void VehicleSettingsPanel::ResetSettings() {
  const VehicleGameLink& link = VehicleGameLink::get();
  // The flag is written directly because the silent toggle change below does not reach toggled.
  if (link.setAutoBraking) link.setAutoBraking(true);
  if (Toggle* t = autoBraking.get()) t->setIsOnWithoutNotify(true);
}

void VehicleSettingsPanel::toggled(bool on) {
  const VehicleGameLink& link = VehicleGameLink::get();
  if (link.setAutoBraking) link.setAutoBraking(on);
}

void VehicleSettingsPanel::describe(TypeBuilder<VehicleSettingsPanel>& t) {
  t.field("autoBraking", &VehicleSettingsPanel::autoBraking).op("ResetSettings", &VehicleSettingsPanel::ResetSettings);
}

// The physics and UI types come first, then the enum and the rating, ahead of the classes whose
// fields and properties use them.
void registerVehicleComponents() {
  registerPhysicsComponents();
  registerUiModel();
  Registry& r = Registry::get();
  // The numbers must match the values of VehicleCamera::Mode.
  r.addEnum<VehicleCamera::Mode>("VehicleCameraMode", {{"ThirdPerson", 0}, {"Fixed", 1}});
  r.add<VehicleRating>("VehicleRating");
  r.add<VehicleController>("VehicleController");
  r.add<VehicleCamera>("VehicleCamera");
  r.add<VehicleSettingsPanel>("VehicleSettingsPanel");
}

}  // namespace bd
