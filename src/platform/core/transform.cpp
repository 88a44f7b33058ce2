#include "platform/core/transform.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

namespace bd {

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

Vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return m_localPosition;
  return Vec3(p->localToWorld() * glm::vec4(m_localPosition, 1.0f));
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? glm::normalize(p->rotation() * m_localRotation) : m_localRotation;
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * m_localScale : m_localScale;
}

void Transform::setPosition(const Vec3& pos) {
  const Transform* p = parent();
  m_localPosition = p ? Vec3(glm::inverse(p->localToWorld()) * glm::vec4(pos, 1.0f)) : pos;
}

void Transform::setRotation(const Quat& q) {
  const Transform* p = parent();
  m_localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& pos, const Quat& q) {
  setPosition(pos);
  setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& pt) const {
  return Vec3(localToWorld() * glm::vec4(pt, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& pt) const {
  return Vec3(glm::inverse(localToWorld()) * glm::vec4(pt, 1.0f));
}

void Transform::rotateLocal(const Vec3& eulerDegrees) {
  m_localRotation = glm::normalize(m_localRotation * quatFromEuler(eulerDegrees));
}

void Transform::lookAt(const Vec3& worldPoint) {
  const Vec3 dir = worldPoint - position();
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
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  SceneObject* o = m_owner;
  SceneObject* np = newParent ? newParent->object() : nullptr;
  if (np == o->m_parent) return;
  if (newParent && newParent->isChildOf(this)) return;  // would make a cycle
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  Scene* scene = np ? np->m_scene : o->m_scene;
  auto self = o->detachFromOwner();
  o->attachTo(np, scene, std::move(self));
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    const Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1.0f);
    m_localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                        ps.z != 0 ? ws.z / ps.z : ws.z);
  }
}

}  // namespace bd
