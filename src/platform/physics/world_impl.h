#pragma once
// SPDX-License-Identifier: Apache-2.0
// Inside of bd::phys::World, shared by its source files and by bullet_bridge.h. Not for the game.
#include <array>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.h"
#include "platform/physics/world_dispatcher.h"

namespace bd::phys {

inline btVector3 toBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 toGlm(const btVector3& v) {
  return glm::vec3(float(v.x()), float(v.y()), float(v.z()));
}
inline btQuaternion toBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat toGlm(const btQuaternion& q) {
  return glm::quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
bool finite(const glm::vec3& v);
bool finite(const glm::quat& q);
// Unit quaternion; identity when `q` has no length or is not finite.
glm::quat normalised(const glm::quat& q);

// Vertex and index storage of one mesh collider; Bullet reads it in place.
struct MeshData {
  std::vector<float> vertices;  // x, y, z per vertex
  std::vector<int> indices;     // three per triangle
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct Body {
  BodyId id = kNoBody;
  std::uint64_t user = 0;
  MotionType motion = MotionType::Static;
  float mass = 1.0f;
  glm::vec3 com{0.0f};
  bool trigger = false;
  bool enabled = true;
  bool canSleep = true;
  bool useGravity = true;
  bool inWorld = false;
  bool hasMesh = false;
  int layer = 0;
  float linearDrag = 0.0f;
  float angularDrag = 0.05f;

  std::vector<Shape> shapeDescs;  // as given, for rebuilding after a centre-of-mass change
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<std::unique_ptr<MeshData>> meshes;
  std::unique_ptr<btCompoundShape> compound;  // null when the single child is used directly
  btCollisionShape* root = nullptr;

  std::unique_ptr<btRigidBody> rb;
  bool pendingMove = false;
  btTransform moveTarget;  // of the centre of mass
  bool listedDynamic = false;  // in World::Impl::dynamic
  std::uint32_t teleports = 0;  // see World::teleports
};

struct PairRecord {
  BodyId a = kNoBody;  // a < b
  BodyId b = kNoBody;
  bool trigger = false;     // a trigger overlap rather than a solid contact
  bool aIsTrigger = false;  // which side the trigger is (a when both are)
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  float separation = 0.0f;
  // Orders pairs by their ids (whether a pair is a trigger one follows from its bodies).
  std::uint64_t key() const { return (std::uint64_t(a) << 32) | b; }
};

// A manifold in the reports' order, with what its bodies say of the pair (fixed for its life: a
// body whose trigger flag or layer changes leaves the Bullet world and its manifolds go).
struct SortedManifold {
  const btPersistentManifold* manifold = nullptr;
  BodyId a = kNoBody, b = kNoBody;  // a < b
  bool swap = false;                // body0 of the manifold is b
  bool trigger = false;
  bool aIsTrigger = false;
};

// Decides which pairs of bodies the broadphase keeps: the layer matrix, and whether the pair can
// matter (a solid pair needs a dynamic body, a trigger pair a body that is not static).
struct PairFilter final : btOverlapFilterCallback {
  const World::Impl* owner = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

struct World::Impl {
  Impl();
  ~Impl();

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<WorldDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;

  std::vector<std::unique_ptr<Body>> slots;  // index = slotOf(id); slot 0 is never used
  std::vector<std::uint16_t> generations;    // per slot: the generation of its next body
  std::vector<std::uint32_t> freeSlots;      // a min-heap: the lowest free slot is used first
  struct Retired {
    std::uint32_t slot;
    std::uint64_t removedAt;  // `steps` when the body was removed
  };
  std::vector<Retired> retired;  // removed, their exits not yet read
  std::vector<Body*> live;       // existing bodies, ascending ids
  std::vector<Body*> dynamic;    // the dynamic ones among them, ascending ids
  std::vector<BodyId> moves;     // kinematic bodies given a move since the last step
  std::array<std::uint32_t, kLayerCount> matrix{};  // bit b of row a: layers a and b collide
  bool matrixDirty = false;
  std::uint64_t bodiesVersion = 0;  // see World::bodiesVersion
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::uint64_t steps = 0;

  // Reports: pairs of this step and of the last, sorted; exits owed by disabled/removed bodies.
  // The manifolds are read in the order of their pairs, sorted again only when the dispatcher has
  // made or dropped one since.
  std::vector<SortedManifold> sortedManifolds;
  std::uint64_t manifoldsSortedAt = ~std::uint64_t{0};
  std::vector<PairRecord> current;
  std::vector<PairRecord> previous;
  std::vector<PairRecord> owedExits;
  std::vector<TriggerEvent> triggerEvents;
  std::vector<ContactEvent> contactEvents;

  // Reused by sphere overlaps.
  std::unique_ptr<btSphereShape> probeShape;
  std::unique_ptr<btCollisionObject> probe;

  Body* find(BodyId id) const {
    const std::uint32_t slot = slotOf(id);
    Body* b = (slot > 0 && slot < slots.size()) ? slots[slot].get() : nullptr;
    return b && b->id == id ? b : nullptr;
  }
  BodyId takeId();      // a free slot (or a new one) under its next generation
  void freeRetired();   // slots whose bodies' exits have been reported and read
  static Body* bodyOf(const btCollisionObject* object) {
    return object ? static_cast<Body*>(object->getUserPointer()) : nullptr;
  }
  btVector3 gravityOf(const Body& b) const { return b.useGravity ? toBt(gravity) : btVector3(0, 0, 0); }
  bool collide(int a, int b) const { return (matrix[std::size_t(a)] >> b) & 1u; }

  // Shapes and Bullet flags (body_build.cpp).
  bool buildShapes(Body& body, const std::vector<Shape>& shapes);
  void applyMassAndFlags(Body& body);  // call while the body is out of the Bullet world
  void clearMotion(Body& body);         // velocities, forces and the kinematic carry
  // New colliders (or a new centre of mass) with the origin kept at pos/rot. False when refused.
  bool rebuild(Body& body, const std::vector<Shape>& shapes, const glm::vec3& pos, const glm::quat& rot);
  btTransform comOffset(const Body& body) const;
  btTransform originToBullet(const Body& body, const glm::vec3& pos, const glm::quat& rot) const;
  void bulletToOrigin(const Body& body, const btTransform& t, glm::vec3& pos, glm::quat& rot) const;

  // Keeps `dynamic` in step with the body's motion type (and its removal: `gone`).
  void listDynamic(Body& body, bool gone = false);

  // Membership in the Bullet world.
  void addToWorld(Body& body);
  void removeFromWorld(Body& body);
  void readd(Body& body);
  void owePairsOf(BodyId id);  // moves the body's reported pairs into owedExits
  void refreshPairsOf(Body& body);  // drops cached contacts so the next step finds them afresh

  // Per step (world_reports.cpp).
  void sortManifolds();
  void collectPairs();
  void buildEvents();
};

}  // namespace bd::phys
