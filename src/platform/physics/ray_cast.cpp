// SPDX-License-Identifier: Apache-2.0
// Ray casts against bodies. Bullet's own convex ray test iterates towards the surface and loses
// centimetres to metres on large boxes (a level's ground is one box hundreds of metres wide), so
// boxes, spheres and capsules are intersected exactly here; meshes use Bullet's triangle test.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/ray_cast.h"

namespace bd::phys {

namespace {

// Ray from f along d (fraction t in 0..1 covers the whole ray), all in the collider's frame.
struct LocalRay {
  btVector3 f;
  btVector3 d;
};

// Exact ray/box test; a ray starting inside the box does not hit it.
bool rayBox(const LocalRay& r, const btVector3& h, btScalar& t, btVector3& n) {
  btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(r.d[i]) < btScalar(1e-12)) {
      if (r.f[i] < -h[i] || r.f[i] > h[i]) return false;
      continue;
    }
    btScalar t1 = (-h[i] - r.f[i]) / r.d[i];
    btScalar t2 = (h[i] - r.f[i]) / r.d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    exit = std::min(exit, t2);
    if (enter > exit) return false;
  }
  if (axis < 0 || enter < 0 || enter > 1) return false;
  t = enter;
  n.setValue(0, 0, 0);
  n[axis] = r.d[axis] > 0 ? -1 : 1;
  return true;
}

// Entry of the ray into a sphere at c; false when it misses or starts inside.
bool raySphere(const LocalRay& r, const btVector3& c, btScalar radius, btScalar& t, btVector3& n) {
  btVector3 m = r.f - c;
  btScalar a = r.d.length2();
  btScalar b = m.dot(r.d);
  btScalar cc = m.length2() - radius * radius;
  if (cc <= 0 || a <= 0) return false;
  btScalar disc = b * b - a * cc;
  if (disc < 0) return false;
  btScalar hit = (-b - std::sqrt(disc)) / a;
  if (hit < 0 || hit > 1) return false;
  t = hit;
  n = (m + r.d * hit).normalized();
  return true;
}

// Capsule along local Y: a cylinder of half height hh capped by two spheres of `radius`.
bool rayCapsule(const LocalRay& r, btScalar radius, btScalar hh, btScalar& t, btVector3& n) {
  // Starting inside the capsule: no hit.
  btScalar y = std::clamp(r.f.y(), -hh, hh);
  if ((r.f - btVector3(0, y, 0)).length2() <= radius * radius) return false;
  bool found = false;
  btScalar best = 2;
  btScalar a = r.d.x() * r.d.x() + r.d.z() * r.d.z();
  if (a > btScalar(1e-12)) {
    btScalar b = r.f.x() * r.d.x() + r.f.z() * r.d.z();
    btScalar c = r.f.x() * r.f.x() + r.f.z() * r.f.z() - radius * radius;
    btScalar disc = b * b - a * c;
    if (disc >= 0) {
      btScalar hit = (-b - std::sqrt(disc)) / a;
      btScalar hy = r.f.y() + r.d.y() * hit;
      if (hit >= 0 && hit <= 1 && hy >= -hh && hy <= hh) {
        best = hit;
        btVector3 p = r.f + r.d * hit;
        n = btVector3(p.x(), 0, p.z()).normalized();
        found = true;
      }
    }
  }
  for (btScalar cy : {hh, -hh}) {
    btScalar ts;
    btVector3 ns;
    if (raySphere(r, btVector3(0, cy, 0), radius, ts, ns) && ts < best) {
      best = ts;
      n = ns;
      found = true;
    }
  }
  if (found) t = best;
  return found;
}

struct ClosestTriangle final : btTriangleRaycastCallback {
  bool hit = false;
  btVector3 normal{0, 1, 0};
  ClosestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
  btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
    if (hitFraction < m_hitFraction) {
      hit = true;
      normal = hitNormalLocal;
      return hitFraction;
    }
    return m_hitFraction;
  }
};

bool rayLeaf(const btCollisionShape* shape, const btTransform& leaf, const btVector3& from, const btVector3& to,
             btScalar& t, btVector3& nWorld) {
  btTransform inv = leaf.inverse();
  LocalRay r{inv * from, inv * to - inv * from};
  btVector3 n;
  bool ok = false;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      ok = rayBox(r, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n);
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      ok = raySphere(r, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      ok = rayCapsule(r, capsule->getRadius(), capsule->getHalfHeight(), t, n);
      break;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      // Bullet's mesh ray walk is not const but changes nothing.
      auto* mesh = const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape));
      btVector3 f = inv * from, e = inv * to;
      ClosestTriangle cb(f, e);
      mesh->performRaycast(&cb, f, e);
      if (cb.hit) {
        t = cb.m_hitFraction;
        n = cb.normal.length2() > 0 ? cb.normal.normalized() : btVector3(0, 1, 0);
        ok = true;
      }
      break;
    }
    default:
      break;
  }
  if (ok) nWorld = leaf.getBasis() * n;
  return ok;
}

}  // namespace

bool rayVsBody(const Body& body, const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btTransform& world = body.rb->getWorldTransform();
  bool found = false;
  btScalar best = 2;
  auto consider = [&](const btCollisionShape* shape, const btTransform& leaf) {
    btScalar t;
    btVector3 n;
    if (rayLeaf(shape, leaf, from, to, t, n) && t < best) {
      best = t;
      normal = n;
      found = true;
    }
  };
  if (body.compound) {
    for (int i = 0; i < body.compound->getNumChildShapes(); ++i)
      consider(body.compound->getChildShape(i), world * body.compound->getChildTransform(i));
  } else if (body.root) {
    consider(body.root, world);
  }
  if (found) fraction = best;
  return found;
}

ClosestBodyRay::ClosestBodyRay(const btVector3& from, const btVector3& to, const QueryFilter& filter)
    : m_from(from), m_to(to), m_filter(filter) {
  btVector3 dir = to - from;
  dir = dir.length2() > 0 ? dir.normalized() : btVector3(0, -1, 0);
  for (int i = 0; i < 3; ++i) {
    m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    m_signs[i] = m_rayDirectionInverse[i] < 0;
  }
  m_lambda_max = dir.dot(to - from);
}

bool ClosestBodyRay::process(const btBroadphaseProxy* proxy) {
  const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (!m_filter.accepts(object)) return true;
  const Body* body = World::Impl::bodyOf(object);
  btScalar t;
  btVector3 n;
  if (rayVsBody(*body, m_from, m_to, t, n)) {
    // Equal distances go to the lower id, so the answer does not depend on the broadphase's order.
    if (!m_body || t < m_fraction || (t == m_fraction && body->id < m_body->id)) {
      m_body = body;
      m_fraction = t;
      m_normal = n;
    }
  }
  return true;
}

bool castClosest(const World::Impl& w, ClosestBodyRay& ray) {
  w.broadphase->rayTest(ray.from(), ray.to(), ray);
  return ray.body() != nullptr;
}

}  // namespace bd::phys
