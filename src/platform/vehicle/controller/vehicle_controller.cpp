#include "platform/vehicle/controller/vehicle_controller.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/vehicle/vehicle_dynamics.h"

#include <algorithm>

namespace bd {

namespace {
std::optional<DriveInput> g_override;
bool g_mobileSetting = false;
MobileInputMode g_mobileInput = MobileInputMode::TouchButtons;
constexpr int kFailSurfaceLayer = 12;   // the bus's position over these surfaces is recorded
constexpr float kGroundDistance = 1.5f;  // metres: on the ground when the probe hits this close
constexpr float kSpeedBarFull = 220.0f;  // km/h of a full speed bar
}  // namespace

VehicleGameLink& VehicleGameLink::get() {
  static VehicleGameLink link;
  return link;
}

void VehicleController::setInputOverride(std::optional<DriveInput> input) { g_override = input; }
std::optional<DriveInput> VehicleController::inputOverride() { return g_override; }
std::function<DriveInput(const VehicleController&)>& VehicleController::playerInput() {
  static std::function<DriveInput(const VehicleController&)> f;
  return f;
}
void VehicleController::setMobileInputSetting(bool mobile) { g_mobileSetting = mobile; }
bool VehicleController::mobileInputSetting() { return g_mobileSetting; }
void VehicleController::setMobileInput(MobileInputMode mode) { g_mobileInput = mode; }
MobileInputMode VehicleController::mobileInput() { return g_mobileInput; }

Rigidbody* VehicleController::rigidbody() const {
  if (!m_rigidbody) m_rigidbody = object().getBehaviour<Rigidbody>();
  return m_rigidbody.get();
}

void VehicleController::setEngine(bool on) {
  m_engineOn = on;
  if (m_dynamics) m_dynamics->setEngineOn(on);
}

float VehicleController::speed() const {
  if (m_dynamics && m_dynamics->valid() && !m_external) return m_dynamics->speedKmh();
  if (Rigidbody* rb = rigidbody()) return glm::length(rb->velocity()) * 3.6f;
  return 0.0f;
}

void VehicleController::setMaxSpeed(float kmh) {
  maxSpeedKmh = std::max(0.0f, kmh);
  if (m_dynamics) m_dynamics->setMaxSpeed(maxSpeedKmh);
}

void VehicleController::setAudioVolume(float v) {
  m_audioVolume = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f);
  if (AudioSource* s = m_engineSource.get()) s->setVolume(m_audioVolume);
}

bool VehicleController::drivingForwards() const { return !m_dynamics || m_dynamics->drivingForwards(); }

void VehicleController::setDrivenExternally(bool external) {
  m_external = external;
  ensureDynamics();
  if (m_dynamics) m_dynamics->setDrivenExternally(external);
}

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

void VehicleController::onCreate() {
  const VehicleGameLink& link = VehicleGameLink::get();
  if (link.storedSoundVolume) m_audioVolume = std::clamp(link.storedSoundVolume(), 0.0f, 1.0f);
  if (engineClip) {
    AudioSource* src = object().getBehaviour<AudioSource>();
    if (!src) src = object().addBehaviour<AudioSource>();
    src->clip = engineClip;
    src->loop = true;
    src->setVolume(m_audioVolume);
    m_engineSource = src;
  }
}

void VehicleController::ensureDynamics() {
  Rigidbody* rb = rigidbody();
  if (!rb || !rb->isActiveAndEnabled()) return;
  if (rb->body() == phys::kNoBody) PhysicsSystem::get().sync();
  if (rb->body() == phys::kNoBody) return;
  if (m_dynamics && m_chassisBody == rb->body()) return;
  vehicle::VehicleSpec preset = vehicle::busPreset();
  preset.mass = mass;
  preset.engineForce = engineForce;
  preset.brakeForce = brakeForce;
  preset.handbrakeForce = handbrakeForce;
  preset.maxSteerAngle = maxSteerAngle;
  preset.maxSpeed = maxSpeedKmh;
  preset.reverseMaxSpeed = reverseMaxSpeedKmh;
  // The preset's chassis is centred on the body's origin; this bus's origin is chassisHeight lower.
  preset.centreOfMass.y += chassisHeight;
  if (sixWheels) {
    std::vector<vehicle::WheelSpec> extra;
    for (const auto& w : preset.wheels)
      if (w.driven) {
        vehicle::WheelSpec t = w;
        t.connection.z -= 1.4f;
        t.driven = false;
        extra.push_back(t);
      }
    preset.wheels.insert(preset.wheels.end(), extra.begin(), extra.end());
  }
  for (auto& w : preset.wheels) w.connection.y += chassisHeight;
  m_chassisBody = rb->body();
  m_dynamics = std::make_unique<vehicle::VehicleDynamics>(PhysicsSystem::get().world(), m_chassisBody, preset);
  m_dynamics->setEngineOn(m_engineOn);
  m_dynamics->setDrivenExternally(m_external);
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
  const phys::BodyId self = rb ? rb->body() : phys::kNoBody;
  // Down along the bus's own axis, unlimited length; triggers are not ground.
  auto hit = PhysicsSystem::get().raycast(transform().position(), -transform().up(),
                                          std::numeric_limits<float>::infinity(), mask, false, self);
  if (!hit) return;  // nothing below: both values keep their state
  m_onGround = hit->distance <= kGroundDistance;
  if (hit->collider && hit->collider->object().layer() == kFailSurfaceLayer && link.setRayHitPoint)
    link.setRayHitPoint(transform().position());
}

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

void VehicleController::onPhysicsStep() {
  ensureDynamics();
  const VehicleGameLink& link = VehicleGameLink::get();
  if (m_external) {
    m_input = DriveInput{};
  } else {
    if (g_override)
      m_input = *g_override;
    else if (playerInput())
      m_input = playerInput()(*this);
    else
      m_input = DriveInput{};
    m_input.gas = std::clamp(m_input.gas, 0.0f, 1.0f);
    m_input.brake = std::clamp(m_input.brake, 0.0f, 1.0f);
    m_input.steer = std::clamp(m_input.steer, -1.0f, 1.0f);
    m_input.handbrake = std::clamp(m_input.handbrake, 0.0f, 1.0f);
    applyDrag();
    if (m_dynamics)
      m_dynamics->step({m_input.gas, m_input.brake, m_input.steer, m_input.handbrake}, Time::fixedDeltaTime());
  }
  if (link.speedBar)
    if (Image* bar = link.speedBar()) bar->setFillAmount(speed() / kSpeedBarFull);
}

void VehicleController::updateWheels() {
  if (!m_dynamics || !m_dynamics->valid()) return;
  // Wheels hang under the bus's own object: their poses in the chassis's frame need no world
  // maths, only the local poses of the objects between the wheel and the bus.
  Transform* bus = &transform();
  const std::size_t n = std::min(wheels.size(), m_dynamics->wheelCount());
  Transform* lastParent = nullptr;
  Vec3 parentPos(0);
  Quat parentRot(1, 0, 0, 0);
  for (std::size_t i = 0; i < n; ++i) {
    Transform* w = wheels[i].get();
    if (!w) continue;
    Transform* parent = w->parent();
    if (parent != lastParent) {
      // The parent's pose relative to the bus, composed from its local poses up to the bus.
      parentPos = Vec3(0);
      parentRot = Quat(1, 0, 0, 0);
      Transform* t = parent;
      for (; t && t != bus; t = t->parent()) {
        parentPos = t->localRotation() * (t->localScale() * parentPos) + t->localPosition();
        parentRot = t->localRotation() * parentRot;
      }
      lastParent = parent;
      if (t != bus) {  // not under the bus: place it in the world instead
        const vehicle::WheelPose world = m_dynamics->wheelPose(i);
        w->setPositionAndRotation(world.position, world.rotation);
        lastParent = nullptr;
        continue;
      }
    }
    const vehicle::WheelPose pose = m_dynamics->wheelLocalPose(i);
    const Quat inv = glm::inverse(parentRot);
    w->setLocalPosition(inv * (pose.position - parentPos));
    w->setLocalRotation(inv * pose.rotation);
  }
}

void VehicleController::onFrame() {
  probeGround();
  updateWheels();
  if (SceneObject* lights = brakeLights.get()) lights->setActive(m_input.brake >= 0.5f || m_input.handbrake >= 0.5f);
  if (AudioSource* s = m_engineSource.get()) {
    const float revs = (m_dynamics && m_engineOn) ? m_dynamics->engineRevs() : 0.0f;
    s->setPitch(0.6f + 1.2f * revs);
  }
}

void VehicleController::describe(TypeBuilder<VehicleController>& t) {
  t.field("mass", &VehicleController::mass)
      .field("chassisHeight", &VehicleController::chassisHeight)
      .field("sixWheels", &VehicleController::sixWheels)
      .field("engineForce", &VehicleController::engineForce)
      .field("brakeForce", &VehicleController::brakeForce)
      .field("handbrakeForce", &VehicleController::handbrakeForce)
      .field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .property("maxSpeed", &VehicleController::maxSpeed, &VehicleController::setMaxSpeed)
      .field("reverseMaxSpeed", &VehicleController::reverseMaxSpeedKmh)
      .field("wheels", &VehicleController::wheels)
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

void VehicleCamera::onFirstActive() { m_placed = false; }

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
    m_placed = false;
    return;
  }
  Transform* t = target.get();
  if (!t) return;
  Vec3 back = -t->forward();
  back.y = 0;
  back = glm::length(back) > 1e-4f ? glm::normalize(back) : Vec3(0, 0, -1);
  const Vec3 wanted = t->position() + back * distance + Vec3(0, height, 0);
  const float dt = Time::deltaTime();
  if (!m_placed) {
    cam.setPosition(wanted);
    m_placed = true;
  } else {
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
    t->setIsOnWithoutNotify(link.autoBraking ? link.autoBraking() : true);
    t->valueChanged.unsubscribe(this, &VehicleSettingsPanel::toggled);
    t->valueChanged.subscribe(this, &VehicleSettingsPanel::toggled);
  }
}

void VehicleSettingsPanel::onFirstActive() { ResetSettings(); }

void VehicleSettingsPanel::ResetSettings() {
  const VehicleGameLink& link = VehicleGameLink::get();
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

void registerVehicleComponents() {
  registerPhysicsComponents();
  registerUiModel();
  Registry& r = Registry::get();
  r.addEnum<VehicleCamera::Mode>("VehicleCameraMode", {{"ThirdPerson", 0}, {"Fixed", 1}});
  r.add<VehicleController>("VehicleController");
  r.add<VehicleCamera>("VehicleCamera");
  r.add<VehicleSettingsPanel>("VehicleSettingsPanel");
}

}  // namespace bd
