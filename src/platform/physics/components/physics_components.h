#pragma once
// SPDX-License-Identifier: Apache-2.0
// Colliders and rigid bodies as behaviours on scene objects, over the physics world. Solid
// colliders on an object with a rigid body, or below it, form that body's compound shape; every
// other collider (and every trigger) is a body of its own that follows its object. After each fixed
// step the behaviours of both objects of a pair hear onTriggerEnter/Stay/Exit and
// onCollisionEnter/Stay/Exit. A collider that is disabled, deactivated or destroyed leaves its
// triggers with one exit and is never reported again.
#include "platform/core/layer_mask.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/physics/physics_world.h"
#include "platform/render/model/render_model.h"

#include <memory>
#include <optional>
#include <vector>

namespace bd {

class EnginePart;

class Rigidbody;
class Collider;

// A touch between two solid colliders, as seen from one of them: `collider` is the other one.
struct Contact {
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};  // pointing towards the receiving object
  float separation = 0;
};

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // local offset, metres
  float friction = 0.6f;
  float restitution = 0.0f;

  // The rigid body this collider is part of (on its object or a parent), if any.
  Rigidbody* attachedRigidbody() const;
  // The collider's centre in the world (the object's position plus its offset).
  Vec3 worldCenter() const;

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<Collider>& t);

  // The shapes of this collider in its object's frame (scale applied).
  virtual void shapes(std::vector<phys::Shape>& out, const Vec3& scale) const = 0;

 protected:
  friend class PhysicsSystem;
  phys::BodyId m_body = phys::kNoBody;  // its own body, when it is not part of a compound
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  void shapes(std::vector<phys::Shape>& out, const Vec3& scale) const override;
  static void describe(TypeBuilder<BoxCollider>& t);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  void shapes(std::vector<phys::Shape>& out, const Vec3& scale) const override;
  static void describe(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  void shapes(std::vector<phys::Shape>& out, const Vec3& scale) const override;
  static void describe(TypeBuilder<CapsuleCollider>& t);
};

// A static triangle mesh of one of the generated shapes, matching what a MeshRenderer of the same
// kind and size draws (a wedge's base sits at y = 0, stairs climb from the origin towards +z).
class MeshCollider : public Collider {
 public:
  MeshKind mesh = MeshKind::Box;
  Vec3 size{1, 1, 1};
  int steps = 8;
  void shapes(std::vector<phys::Shape>& out, const Vec3& scale) const override;
  static void describe(TypeBuilder<MeshCollider>& t);
};

class Rigidbody : public Behaviour {
 public:
  float mass() const { return m_mass; }
  void setMass(float kg);
  float drag() const { return m_drag; }
  void setDrag(float d);  // velocity is scaled by 1 / (1 + drag * step) each step
  float angularDrag() const { return m_angularDrag; }
  void setAngularDrag(float d);
  bool isKinematic() const { return m_kinematic; }
  void setKinematic(bool k);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& v);
  void AddForce(const Vec3& force);
  void AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier = 0.0f);
  // Moves the body now (a teleport that keeps the velocity).
  void setPose(const Vec3& position, const Quat& rotation);

  phys::BodyId body() const { return m_body; }

  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<Rigidbody>& t);

 private:
  friend class PhysicsSystem;
  float m_mass = 1.0f;
  float m_drag = 0.0f;
  float m_angularDrag = 0.05f;
  bool m_kinematic = false;
  phys::BodyId m_body = phys::kNoBody;
  Vec3 m_pendingVelocity{0, 0, 0};
  bool m_hasPendingVelocity = false;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 1, 0};
  float distance = 0;
};

// Owns the world and keeps it in step with the scene.
class PhysicsSystem : public PhysicsBackend {
 public:
  static PhysicsSystem& get();
  static EnginePart enginePart();
  phys::World& world() { return *m_world; }

  // Every step: poses of moved objects into the world, the world's step, poses of dynamic
  // bodies back into their objects, then the reports.
  void step(float dt) override;

  // Code that runs before each world step and after the behaviours' onPhysicsStep
  // (the vehicles apply their forces here).
  std::vector<std::function<void(float)>> beforeWorldStep;

  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    LayerMask mask = LayerMask::everything(), bool hitTriggers = false,
                                    phys::BodyId ignore = phys::kNoBody);
  std::vector<Collider*> overlapSphere(const Vec3& centre, float radius, LayerMask mask = LayerMask::everything(),
                                       bool hitTriggers = true);
  void setLayersCollide(int a, int b, bool collide) { m_world->setLayersCollide(a, b, collide); }

  // Bodies are (re)built lazily for objects whose colliders or rigid bodies changed.
  void markDirty(SceneObject& object);
  Collider* colliderOf(phys::BodyId body) const;
  Rigidbody* rigidbodyOf(phys::BodyId body) const;
  // Builds what is pending now (tests that query before the first step).
  void sync() {
    if (!m_dirty.empty()) buildDirty();
  }
  // Body records kept: one per slot of the world (live bodies and those whose exits are owed).
  std::size_t bodyRecords() const { return m_owners.size(); }

  void resetForTests();

 private:
  PhysicsSystem();
  struct BodyOwner {
    phys::BodyId id = phys::kNoBody;  // the body this record is for (slots are reused)
    Ref<Collider> collider;    // a collider's own body
    Ref<Rigidbody> rigidbody;  // a compound body of a rigid body
    Ref<SceneObject> object;
    Ref<Collider> primary;     // the collider reported for a compound body
    Vec3 lastPosition{0, 0, 0};
    Quat lastRotation{1, 0, 0, 0};
    std::uint64_t lastVersion = 0;  // the object's transform chain when the pose was taken
    bool removed = false;
    // The report hooks (HookBits) that the object's active behaviours override, as of the
    // runtime's behaviour epoch `listensAt`.
    unsigned listens = 0;
    std::uint64_t listensAt = ~std::uint64_t{0};
  };
  // Whether anything on the body's object hears reports of `kind` (kHookTrigger, kHookCollision).
  bool heard(BodyOwner& owner, unsigned kind);
  void buildDirty();
  void rebuild(SceneObject& root);
  void rebuildRigidbody(Rigidbody& rb);
  void rebuildCollider(Collider& c);
  void removeBody(phys::BodyId id);
  void syncPoses();
  void writeBack();
  void dispatch();
  BodyOwner* owner(phys::BodyId id);
  const BodyOwner* owner(phys::BodyId id) const;
  BodyOwner& claim(phys::BodyId id);  // a fresh record for a new body
  void forgetReported();               // drops records of removed bodies whose exits went out

  struct Retired {
    phys::BodyId id;
    std::uint64_t removedAt;  // the world's step count at removal
  };
  std::unique_ptr<phys::World> m_world;
  std::vector<BodyOwner> m_owners;  // index = the body's slot
  std::vector<Retired> m_retired;
  std::vector<Ref<SceneObject>> m_dirty;
  // Kept from step to step so a step allocates nothing once they have grown.
  std::vector<phys::BodyPose> m_awake;
  std::vector<phys::TriggerEvent> m_triggerReport;
  std::vector<phys::ContactEvent> m_contactReport;
  friend class Collider;
  friend class Rigidbody;
};

void registerPhysicsComponents();

}  // namespace bd
