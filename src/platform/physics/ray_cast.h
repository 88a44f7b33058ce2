#pragma once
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

// Broadphase walk that keeps the closest accepted body. The walk only gathers the bodies whose
// bounds the ray passes through; `finish` then tests them nearest bounds first and stops at the
// first whose bounds begin beyond the closest hit, which cannot be closer: a ray down through a
// level meets the bounds of several road pieces and the ground, and tests only the piece under it.
class ClosestBodyRay final : public btBroadphaseRayCallback {
 public:
  ClosestBodyRay(const btVector3& from, const btVector3& to, const QueryFilter& filter);
  bool process(const btBroadphaseProxy* proxy) override;
  void finish();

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

  void test(const Body& body);
  // Fraction of the ray where it enters the box (0 when it starts inside).
  btScalar entry(const btVector3& lo, const btVector3& hi) const;

  struct Candidate {
    btScalar entry;
    const Body* body;
  };
  // Rays meet a handful of bounds; past this many the rest are tested as the walk finds them.
  static constexpr int kCandidates = 24;
  Candidate m_candidates[kCandidates];
  int m_count = 0;
};

bool castClosest(const World::Impl& w, ClosestBodyRay& ray);

}  // namespace bd::phys
