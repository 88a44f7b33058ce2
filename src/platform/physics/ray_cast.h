#pragma once
// SPDX-License-Identifier: Apache-2.0
// Ray casts against the world's bodies (inside of bd::phys::World).
#include "platform/physics/world_impl.h"

namespace bd::phys {

// What a query may touch: a layer mask, triggers or not, and one Bullet object to skip.
struct QueryFilter {
  LayerMask mask = kAllLayers;
  bool hitTriggers = true;
  const btCollisionObject* ignore = nullptr;

  bool accepts(const btCollisionObject* object) const {
    const Body* b = World::Impl::bodyOf(object);
    if (!b || object == ignore) return false;
    if ((mask & layerBit(b->layer)) == 0) return false;
    return hitTriggers || !b->trigger;
  }
};

// The first entry of the segment from -> to into one body's colliders: fraction 0..1 along it and
// the world normal of the surface. A segment starting inside a convex collider misses that collider.
bool rayVsBody(const Body& body, const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal);

// Broadphase walk that keeps the closest accepted body.
class ClosestBodyRay final : public btBroadphaseRayCallback {
 public:
  ClosestBodyRay(const btVector3& from, const btVector3& to, const QueryFilter& filter);
  bool process(const btBroadphaseProxy* proxy) override;

  const btVector3& from() const { return m_from; }
  const btVector3& to() const { return m_to; }
  const Body* body() const { return m_body; }
  btScalar fraction() const { return m_fraction; }
  const btVector3& normal() const { return m_normal; }

 private:
  btVector3 m_from, m_to;
  QueryFilter m_filter;
  const Body* m_body = nullptr;
  btScalar m_fraction = 1;
  btVector3 m_normal{0, 1, 0};
};

bool castClosest(const World::Impl& w, ClosestBodyRay& ray);

}  // namespace bd::phys
