#pragma once
// SPDX-License-Identifier: Apache-2.0
// The physics layer of the runtime: a fixed-step rigid-body world over Bullet with compound
// colliders, triggers, a 32x32 layer collision matrix, per-step trigger and contact reports, ray
// casts, sphere overlaps, drag and explosion forces. It knows nothing of scene objects: the runtime's
// collider and rigid-body behaviours own bodies here by id and copy poses to and from their
// transforms.
//
// Units: metres, seconds, kilograms, newtons. Right-handed, +Y up, +Z forward (yaw 0 faces +Z).
// Rotations are glm quaternions. Nothing here throws; a bad id or value is ignored quietly, and a
// malformed body description is reported with one log line.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bd::phys {

// Identifies a body within one world. An id is a storage slot (low bits) and that slot's
// generation (high bits): a removed body's slot is used again, but only after the step whose
// report carries its exits has been read, and under a new id, so an id kept after its body is
// gone never names another body (until the slot has been reused 4096 times). Storage and the
// walks over it stay as large as the most bodies alive at once, however long the game runs.
using BodyId = std::uint32_t;
inline constexpr BodyId kNoBody = 0;
inline constexpr int kSlotBits = 20;  // up to about a million bodies at once
inline constexpr std::uint32_t slotOf(BodyId id) { return id & ((1u << kSlotBits) - 1u); }

inline constexpr int kLayerCount = 32;
// One bit per layer: bit n selects layer n.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
inline constexpr LayerMask layerBit(int layer) {
  return (layer >= 0 && layer < kLayerCount) ? (LayerMask{1} << layer) : LayerMask{0};
}

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class MotionType : std::uint8_t {
  Static,     // never moves by itself; may be teleported (no carry velocity)
  Kinematic,  // moved by the caller (moveKinematic); pushes dynamic bodies, is not pushed
  Dynamic,    // moved by forces, gravity and contacts; needs a mass > 0
};

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh };

// One collider of a body, placed by a local offset and rotation relative to the body's origin.
struct Shape {
  ShapeKind kind = ShapeKind::Box;
  glm::vec3 halfExtents{0.5f};  // Box: half size along each local axis, metres
  float radius = 0.5f;          // Sphere and Capsule, metres
  float height = 2.0f;          // Capsule: total height along local Y, both caps included, metres
  // Mesh: triangles as three vertex indices each. Meshes are for static and kinematic bodies only.
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;
  glm::vec3 offset{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

  static Shape box(const glm::vec3& halfExtents, const glm::vec3& offset = glm::vec3(0.0f),
                   const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  static Shape sphere(float radius, const glm::vec3& offset = glm::vec3(0.0f));
  static Shape capsule(float radius, float height, const glm::vec3& offset = glm::vec3(0.0f),
                       const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  static Shape mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices,
                    const glm::vec3& offset = glm::vec3(0.0f),
                    const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
};

// Everything a body starts with. A body with no shapes is allowed (it moves but touches nothing).
struct BodyDesc {
  std::vector<Shape> shapes;
  MotionType motion = MotionType::Static;
  float mass = 1.0f;  // kg; kept for static and kinematic bodies, used while Dynamic
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Centre of mass in the body's local frame, metres. The body's pose stays that of its origin.
  glm::vec3 centreOfMass{0.0f};
  bool trigger = false;  // overlaps are reported, nothing is pushed
  bool enabled = true;   // a disabled body is out of the world: no contacts, no queries
  int layer = 0;         // 0..31
  std::uint64_t user = 0;
  float friction = 0.6f;     // combined with the other body's by product
  float restitution = 0.0f;  // combined by product
  // Per-step velocity scaling: v *= 1 / (1 + drag * step), applied every step to dynamic bodies.
  float linearDrag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // A resting dynamic body may fall asleep (costs nothing until touched, pushed or moved).
  bool canSleep = true;
};

enum class Phase : std::uint8_t { Enter, Stay, Exit };

// A trigger body and another body overlapping it. When both are triggers, `trigger` is the one with
// the lower id.
struct TriggerEvent {
  BodyId trigger = kNoBody;
  BodyId other = kNoBody;
  Phase phase = Phase::Stay;
};

// Two solid bodies touching, a < b. `point` lies on b's surface; `normal` is a unit vector pointing
// from b towards a. Exit events repeat the last point and normal seen.
struct ContactEvent {
  BodyId a = kNoBody;
  BodyId b = kNoBody;
  Phase phase = Phase::Stay;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float separation = 0.0f;  // metres, negative when the bodies interpenetrate
};

// Where a body's origin is.
struct BodyPose {
  BodyId body = kNoBody;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct RayHit {
  BodyId body = kNoBody;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};  // faces back along the ray
  float distance = 0.0f;               // metres from the origin
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- stepping ---------------------------------------------------------------------------
  // Advances by `dt` seconds of game time in one fixed step (the runtime uses 0.02). Kinematic
  // moves queued since the last step happen during it, and the reports below are rebuilt.
  void step(float dt);
  std::uint64_t stepCount() const;
  void setGravity(const glm::vec3& gravity);  // m/s^2, default (0, -9.81, 0)
  glm::vec3 gravity() const;

  // --- bodies -----------------------------------------------------------------------------
  // Returns kNoBody (with a log line) when the description cannot make a body.
  BodyId createBody(const BodyDesc& desc);
  // The body's overlaps end with one Exit each in the next report.
  void removeBody(BodyId id);
  bool exists(BodyId id) const;
  std::size_t bodyCount() const;
  // Storage slots in use: live bodies, and removed ones whose exits are still to be read.
  std::size_t slotCount() const;
  // Ids of every existing body, ascending.
  std::vector<BodyId> bodies() const;
  // Replaces the body's colliders (mass and centre of mass are kept). False when refused.
  bool setShapes(BodyId id, const std::vector<Shape>& shapes);
  // Goes up whenever a body is made, removed, enabled or disabled, or changes its colliders, motion
  // type, trigger flag or layer: a copy of the world made at some version holds while it stays.
  std::uint64_t bodiesVersion() const;

  std::uint64_t user(BodyId id) const;
  void setUser(BodyId id, std::uint64_t user);

  MotionType motionType(BodyId id) const;
  // Switching clears both velocities. Refused (false) for a mesh body made Dynamic.
  bool setMotionType(BodyId id, MotionType motion);
  bool isKinematic(BodyId id) const;
  // Kinematic on/off between Kinematic and Dynamic (the rigid body's "is kinematic" flag).
  void setKinematic(BodyId id, bool kinematic);

  bool isTrigger(BodyId id) const;
  void setTrigger(BodyId id, bool trigger);
  bool isEnabled(BodyId id) const;
  // A body disabled while overlapping produces one Exit per overlap in the next report.
  void setEnabled(BodyId id, bool enabled);
  int layer(BodyId id) const;
  void setLayer(BodyId id, int layer);

  // The matrix is symmetric; all pairs of layers collide by default. It filters contacts and
  // trigger overlaps (not queries, which take a layer mask).
  void setLayersCollide(int layerA, int layerB, bool collide);
  bool layersCollide(int layerA, int layerB) const;

  // --- pose and motion --------------------------------------------------------------------
  glm::vec3 position(BodyId id) const;
  glm::quat rotation(BodyId id) const;
  // Teleport: no velocity results from it, for any motion type. Wakes the body and what it touches.
  void setPose(BodyId id, const glm::vec3& position, const glm::quat& rotation);
  void setPosition(BodyId id, const glm::vec3& position);
  // How many times the body has been teleported (setPose, setPosition, setRotation): a copy of the
  // world sees from it that the game put a body somewhere.
  std::uint32_t teleports(BodyId id) const;
  void setRotation(BodyId id, const glm::quat& rotation);
  // Kinematic bodies only: the body reaches this pose during the next step and carries the velocity
  // of that motion (so bodies resting on it ride along by friction). The last call before a step
  // wins; position() reads the old pose until the step.
  void moveKinematic(BodyId id, const glm::vec3& position, const glm::quat& rotation);

  glm::vec3 linearVelocity(BodyId id) const;   // m/s of the centre of mass
  glm::vec3 angularVelocity(BodyId id) const;  // rad/s, world axes
  void setLinearVelocity(BodyId id, const glm::vec3& velocity);
  void setAngularVelocity(BodyId id, const glm::vec3& velocity);
  // Velocity of a world point fixed to the body, m/s.
  glm::vec3 pointVelocity(BodyId id, const glm::vec3& worldPoint) const;

  float mass(BodyId id) const;
  void setMass(BodyId id, float mass);
  glm::vec3 centreOfMass(BodyId id) const;  // local
  void setCentreOfMass(BodyId id, const glm::vec3& local);
  glm::vec3 worldCentreOfMass(BodyId id) const;
  float friction(BodyId id) const;
  void setFriction(BodyId id, float friction);
  float restitution(BodyId id) const;
  void setRestitution(BodyId id, float restitution);
  float linearDrag(BodyId id) const;
  void setLinearDrag(BodyId id, float drag);
  float angularDrag(BodyId id) const;
  void setAngularDrag(BodyId id, float drag);
  bool usesGravity(BodyId id) const;
  void setUseGravity(BodyId id, bool useGravity);
  void setCanSleep(BodyId id, bool canSleep);
  bool isSleeping(BodyId id) const;
  void wake(BodyId id);

  // --- forces (dynamic bodies; forces and torques last for the next step only) ------------
  void addForce(BodyId id, const glm::vec3& force);  // N at the centre of mass
  void addForceAtPosition(BodyId id, const glm::vec3& force, const glm::vec3& worldPoint);
  void addImpulse(BodyId id, const glm::vec3& impulse);  // N*s at the centre of mass, at once
  void addTorque(BodyId id, const glm::vec3& torque);    // N*m, world axes
  // Pushes along the line from (centre - upwardsModifier * up) to the body's centre of mass, with
  // magnitude force * (1 - d / radius), d being the distance from `centre` to the centre of mass;
  // nothing at or beyond `radius` or when radius <= 0. The force acts for the next step.
  void addExplosionForce(BodyId id, float force, const glm::vec3& centre, float radius,
                         float upwardsModifier = 0.0f);
  // Same rule, applied at once as an impulse of that magnitude (N*s).
  void addExplosionImpulse(BodyId id, float impulse, const glm::vec3& centre, float radius,
                           float upwardsModifier = 0.0f);

  // Every dynamic body that is not asleep, ascending ids, with its pose (into `out`, cleared first):
  // the bodies a step may have moved. Sleeping bodies cost nothing here.
  void awakeBodies(std::vector<BodyPose>& out) const;

  // --- reports of the last step, sorted by ids ----------------------------------------------
  const std::vector<TriggerEvent>& triggerEvents() const;
  const std::vector<ContactEvent>& contactEvents() const;

  // --- queries ------------------------------------------------------------------------------
  // Closest hit along the ray. `direction` need not be unit length; `maxDistance` may be
  // kInfinity. Bodies whose layer is not in `layerMask` are skipped, triggers unless `hitTriggers`,
  // and `ignore`. A ray starting inside a convex collider does not hit that collider.
  std::optional<RayHit> raycast(const glm::vec3& origin, const glm::vec3& direction,
                                float maxDistance = kInfinity, LayerMask layerMask = kAllLayers,
                                bool hitTriggers = true, BodyId ignore = kNoBody) const;
  // Bodies with a collider touching the sphere, ascending ids.
  std::vector<BodyId> overlapSphere(const glm::vec3& centre, float radius,
                                    LayerMask layerMask = kAllLayers, bool hitTriggers = true) const;
  // Same, into `out` (cleared first) so a caller can reuse its storage.
  void overlapSphere(const glm::vec3& centre, float radius, LayerMask layerMask, bool hitTriggers,
                     std::vector<BodyId>& out) const;

  // The Bullet objects behind this world, for the other physics-level components (the raycast
  // vehicle). See bullet_bridge.h.
  struct Impl;
  Impl& impl() { return *m_impl; }
  const Impl& impl() const { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace bd::phys
