// SPDX-License-Identifier: Apache-2.0
// Ray casts and sphere overlaps, and the bridge for Bullet-level components.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_bridge.h"
#include "platform/physics/ray_cast.h"

namespace bd::phys {

namespace {

// Answers ray and sphere queries against the Bullet world and gives the bridge its conversions and
// lookups. Both ray functions build a QueryFilter and a ClosestBodyRay, run castClosest and turn
// the fraction found into a point. The sphere query places the world's one probe, lets contactTest
// report each contact point to SphereContacts, then sorts the ids gathered. That probe is changed
// even though the method is const, so two sphere overlaps on one world must not run at the same
// time.
struct SphereContacts final : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe = nullptr;
  std::vector<BodyId>* out = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // Touching within half a millimetre counts.
    if (cp.getDistance() > 0.0005f) return 0;
    // The probe may arrive as either side, so the body found is whichever object is not the probe.
    const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
    // A body with several contact points is pushed once for each; overlapSphere removes the
    // repeats afterwards.
    if (const Body* body = World::Impl::bodyOf(other)) out->push_back(body->id);
    return 0;
  }
};

// The longest ray that can still meet a body: up to the farthest corner of the world's bounds.
btScalar reach(const World::Impl& w, const btVector3& origin) {
  btVector3 lo, hi;
  w.broadphase->getBroadphaseAabb(lo, hi);
  btScalar far = 0;
  // The low three bits of i choose lo or hi per axis: i = 5 (binary 101) gives hi.x, lo.y, hi.z.
  for (int i = 0; i < 8; ++i) {
    btVector3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    far = std::max(far, (corner - origin).length());
  }
  return far + 1;
}

}  // namespace

std::optional<RayHit> World::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                     LayerMask layerMask, bool hitTriggers, BodyId ignore) const {
  const Impl& w = *m_impl;
  if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || !(maxDistance > 0.0f)) return std::nullopt;
  float len = glm::length(direction);
  if (!(len > 1e-9f)) return std::nullopt;
  glm::vec3 dir = direction / len;
  btVector3 from = toBt(origin);
  // An infinite maxDistance passes the checks above; this cut keeps the ray's end finite. With
  // maxDistance 1000 and a reach of 51 the ray is 51 long.
  btScalar length = std::min<btScalar>(maxDistance, reach(w, from));
  btVector3 to = from + toBt(dir) * length;

  QueryFilter filter{layerMask, hitTriggers, nullptr};
  // An id that names no living body leaves the filter ignoring nothing.
  if (const Body* skip = w.find(ignore)) filter.ignore = skip->rb.get();
  ClosestBodyRay ray(from, to, filter);
  if (!castClosest(w, ray)) return std::nullopt;
  RayHit hit;
  hit.body = ray.body()->id;
  hit.point = toGlm(from + (to - from) * ray.fraction());
  btVector3 n = ray.normal();
  // Mesh triangles are two-sided: the normal always faces back along the ray.
  if (n.dot(toBt(dir)) > 0) n = -n;
  hit.normal = toGlm(n);
  // The fraction is of the cut length, not of maxDistance: 0.5 on a ray cut to 51 is 25.5.
  hit.distance = float(ray.fraction() * length);
  return hit;
}

std::vector<BodyId> World::overlapSphere(const glm::vec3& centre, float radius, LayerMask layerMask,
                                         bool hitTriggers) const {
  std::vector<BodyId> out;
  overlapSphere(centre, radius, layerMask, hitTriggers, out);
  return out;
}

void World::overlapSphere(const glm::vec3& centre, float radius, LayerMask layerMask, bool hitTriggers,
                          std::vector<BodyId>& out) const {
  // Cleared before the checks, so a refused query leaves an empty list and not the caller's old
  // ids.
  out.clear();
  const Impl& w = *m_impl;
  if (!finite(centre) || !(radius > 0.0f) || !std::isfinite(radius)) return;
  w.probeShape->setUnscaledRadius(radius);
  w.probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
  SphereContacts contacts;
  contacts.filter = QueryFilter{layerMask, hitTriggers, nullptr};
  contacts.probe = w.probe.get();
  contacts.out = &out;
  w.world->contactTest(w.probe.get(), contacts);
  // unique drops only neighbours that are equal, so the sort must come first; it also returns the
  // ids in ascending order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// --- bridge ---------------------------------------------------------------------------------

namespace bridge {

// The phys:: prefix matters in these four: without it the name would find the bridge's own
// function, which would call itself.
btVector3 toBt(const glm::vec3& v) { return phys::toBt(v); }
glm::vec3 toGlm(const btVector3& v) { return phys::toGlm(v); }
btQuaternion toBt(const glm::quat& q) { return phys::toBt(q); }
glm::quat toGlm(const btQuaternion& q) { return phys::toGlm(q); }

btDiscreteDynamicsWorld& dynamicsWorld(World& world) { return *world.impl().world; }

btRigidBody* rigidBody(World& world, BodyId id) {
  Body* b = world.impl().find(id);
  return b ? b->rb.get() : nullptr;
}

BodyId bodyId(const btCollisionObject* object) {
  const Body* b = World::Impl::bodyOf(object);
  return b ? b->id : kNoBody;
}

bool castSolidRay(const World& world, const btVector3& from, const btVector3& to, int layer,
                  const btCollisionObject* ignore, SolidHit& hit) {
  const World::Impl& w = world.impl();
  // A layer outside 0 to kLayerCount - 1 has no row in the matrix, so such a ray is tested against
  // all layers.
  QueryFilter filter{layer >= 0 && layer < kLayerCount ? w.matrix[std::size_t(layer)] : kAllLayers, false, ignore};
  ClosestBodyRay ray(from, to, filter);
  if (!castClosest(w, ray)) return false;
  hit.body = ray.body()->rb.get();
  hit.normal = ray.normal();
  // Only the sign counts here, so the ray's direction need not be of unit length.
  if (hit.normal.dot(to - from) > 0) hit.normal = -hit.normal;
  hit.fraction = ray.fraction();
  hit.point = from + (to - from) * ray.fraction();
  return true;
}

}  // namespace bridge

}  // namespace bd::phys
