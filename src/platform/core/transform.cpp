// SPDX-License-Identifier: Apache-2.0
#include "platform/core/transform.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace bd {

// Turns the position, rotation and scale stored relative to a parent into world-space values, and
// world-space values back into local ones. Parent links live in the owning scene objects, so world
// reads walk up through parent() and compute the result afresh on each call. Setters undo the
// parent's world pose before storing, and they raise m_version, which chainVersion() mixes along
// the chain. setParent() ties both directions together: it records the world pose, moves the
// object in the tree, then writes the pose back.
std::shared_ptr<LifeToken> lifeTokenOf(const Transform* t) {
  return t ? t->object()->lifeToken() : nullptr;
}

Transform* Transform::parent() const {
  return m_owner->m_parent ? &m_owner->m_parent->m_transform : nullptr;
}

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), m_localPosition);
  m *= glm::mat4_cast(m_localRotation);
  m = glm::scale(m, m_localScale);
  return m;
}

glm::mat4 Transform::localToWorld() const {
  const Transform* p = parent();
  return p ? p->localToWorld() * localMatrix() : localMatrix();
}

void Transform::worldPose(Vec3& position, Quat& rotation, Vec3* scale) const {
  // Composed from the root down in one walk: position, rotation and (axis) scale.
  const Transform* chain[128];
  int n = 0;
  for (const Transform* t = this; t && n < 128; t = t->parent()) chain[n++] = t;
  Vec3 p = chain[n - 1]->m_localPosition;
  Quat q = chain[n - 1]->m_localRotation;
  Vec3 s = chain[n - 1]->m_localScale;
  // With the parent at x = 10 and scale 2, a child at local x = 1 lands at 10 + 2 * 1 = 12. Scales
  // multiply axis by axis, so the shear that localToWorld() can carry has no place here.
  for (int i = n - 2; i >= 0; --i) {
    const Transform* c = chain[i];
    p += q * (s * c->m_localPosition);
    q = q * c->m_localRotation;
    s *= c->m_localScale;
  }
  position = p;
  rotation = glm::normalize(q);
  if (scale) *scale = s;
}

Vec3 Transform::position() const {
  if (!parent()) return m_localPosition;
  Vec3 p;
  Quat q;
  worldPose(p, q);
  return p;
}

Quat Transform::rotation() const {
  if (!parent()) return m_localRotation;
  Vec3 p;
  Quat q;
  worldPose(p, q);
  return q;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * m_localScale : m_localScale;
}

// The address is mixed in so that swapping a parent for another with the same version still
// changes the result. Compare results for equality only.
std::uint64_t Transform::chainVersion() const {
  std::uint64_t h = 1469598103934665603ull;
  for (const Transform* t = this; t; t = t->parent())
    h = (h ^ (t->m_version + reinterpret_cast<std::uintptr_t>(t))) * 1099511628211ull;
  return h;
}

void Transform::setPosition(const Vec3& pos) {
  ++m_version;
  const Transform* p = parent();
  if (!p) {
    m_localPosition = pos;
    return;
  }
  Vec3 pp, ps;
  Quat pq;
  p->worldPose(pp, pq, &ps);
  // Reverses the step in worldPose(): subtract the parent's position, undo its rotation, then
  // divide by its scale. World x = 12 under a parent at 10 with scale 2 gives 1. An axis with zero
  // scale skips the division.
  const Vec3 local = glm::inverse(pq) * (pos - pp);
  m_localPosition = Vec3(ps.x != 0 ? local.x / ps.x : local.x, ps.y != 0 ? local.y / ps.y : local.y,
                         ps.z != 0 ? local.z / ps.z : local.z);
}

void Transform::setRotation(const Quat& q) {
  ++m_version;
  const Transform* p = parent();
  m_localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& pos, const Quat& q) {
  ++m_version;
  const Transform* p = parent();
  if (!p) {
    m_localPosition = pos;
    m_localRotation = glm::normalize(q);
    return;
  }
  // The parent's pose once, for both.
  Vec3 pp, ps;
  Quat pq;
  p->worldPose(pp, pq, &ps);
  const Quat inv = glm::inverse(pq);
  const Vec3 local = inv * (pos - pp);
  m_localPosition = Vec3(ps.x != 0 ? local.x / ps.x : local.x, ps.y != 0 ? local.y / ps.y : local.y,
                         ps.z != 0 ? local.z / ps.z : local.z);
  m_localRotation = glm::normalize(inv * q);
}

Vec3 Transform::transformPoint(const Vec3& pt) const {
  return Vec3(localToWorld() * glm::vec4(pt, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& pt) const {
  return Vec3(glm::inverse(localToWorld()) * glm::vec4(pt, 1.0f));
}

void Transform::rotateLocal(const Vec3& eulerDegrees) {
  ++m_version;
  // Multiplying on the right turns about the object's own axes; the other order would turn about
  // the parent's.
  m_localRotation = glm::normalize(m_localRotation * quatFromEuler(eulerDegrees));
}

void Transform::lookAt(const Vec3& worldPoint) {
  const Vec3 dir = worldPoint - position();
  // A target at almost the same position gives no usable direction, so the rotation stays as it
  // is.
  if (glm::length(dir) > 1e-6f) setRotation(lookRotation(dir));
}

int Transform::childCount() const { return static_cast<int>(m_owner->m_children.size()); }

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &m_owner->m_children[static_cast<std::size_t>(index)]->m_transform;
}

Transform* Transform::root() const {
  Transform* t = const_cast<Transform*>(this);
  while (t->parent()) t = t->parent();
  return t;
}

bool Transform::isChildOf(const Transform* other) const {
  // Starts at this transform, so it counts as its own child; setParent() relies on that to refuse
  // parenting to itself.
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  SceneObject* o = m_owner;
  SceneObject* np = newParent ? newParent->object() : nullptr;
  if (np == o->m_parent) return;
  if (newParent && newParent->isChildOf(this)) return;  // would make a cycle
  // Read before detaching, while the old parent chain still defines the world pose.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  Scene* scene = np ? np->m_scene : o->m_scene;
  auto self = o->detachFromOwner();
  o->attachTo(np, scene, std::move(self));
  ++m_version;
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // World scale 2 under a new parent of scale 4 is stored as 0.5.
    const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.0f);
    m_localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                        ps.z != 0 ? ws.z / ps.z : ws.z);
  }
}

}  // namespace bd
