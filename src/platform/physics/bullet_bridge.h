#pragma once
// SPDX-License-Identifier: Apache-2.0
// Access to the Bullet objects behind a bd::phys::World for the other engine-level components built
// on Bullet (the raycast vehicle). Game code and behaviours use physics_world.h only.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.h"

namespace bd::phys::bridge {

btVector3 toBt(const glm::vec3& v);
glm::vec3 toGlm(const btVector3& v);
btQuaternion toBt(const glm::quat& q);
glm::quat toGlm(const btQuaternion& q);

btDiscreteDynamicsWorld& dynamicsWorld(World& world);
// The Bullet body of `id`, or null. Its transform is that of the body's centre of mass.
btRigidBody* rigidBody(World& world, BodyId id);
// The id of a Bullet object that belongs to `world`'s bodies, or kNoBody.
BodyId bodyId(const btCollisionObject* object);

struct SolidHit {
  btRigidBody* body = nullptr;
  btVector3 point;
  btVector3 normal;
  btScalar fraction = 1;  // 0..1 along from -> to
};
// Closest hit from `from` to `to` on a solid (non-trigger) body other than `ignore` whose layer
// collides with `layer` in the world's layer matrix. False when nothing is hit.
bool castSolidRay(const World& world, const btVector3& from, const btVector3& to, int layer,
                  const btCollisionObject* ignore, SolidHit& hit);

}  // namespace bd::phys::bridge
