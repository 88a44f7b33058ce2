#pragma once
// SPDX-License-Identifier: Apache-2.0
// Position, rotation and scale of a scene object, relative to its parent. The parent/child tree is
// owned by the scene objects; a transform only reads it.
#include "platform/core/math.h"

#include <cstdint>

namespace bd {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : m_owner(&owner) {}

  SceneObject* object() const { return m_owner; }

  const Vec3& localPosition() const { return m_localPosition; }
  const Quat& localRotation() const { return m_localRotation; }
  const Vec3& localScale() const { return m_localScale; }
  void setLocalPosition(const Vec3& p) {
    m_localPosition = p;
    ++m_version;
  }
  void setLocalRotation(const Quat& q) {
    m_localRotation = glm::normalize(q);
    ++m_version;
  }
  void setLocalScale(const Vec3& s) {
    m_localScale = s;
    ++m_version;
  }
  Vec3 localEulerAngles() const { return eulerFromQuat(m_localRotation); }
  void setLocalEulerAngles(const Vec3& d) {
    m_localRotation = quatFromEuler(d);
    ++m_version;
  }

  // World space.
  Vec3 position() const;
  // Position and rotation (and the axis scale) in one walk up the parents.
  void worldPose(Vec3& position, Quat& rotation, Vec3* scale = nullptr) const;
  Quat rotation() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& d) { setRotation(quatFromEuler(d)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return forwardOf(rotation()); }
  Vec3 up() const { return upOf(rotation()); }
  Vec3 right() const { return rightOf(rotation()); }

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorld() const;
  glm::mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }

  // Turns about the object's own axes (degrees).
  void rotateLocal(const Vec3& eulerDegrees);
  void translate(const Vec3& delta) { setPosition(position() + delta); }
  void lookAt(const Vec3& worldPoint);

  // Changes whenever this transform or one of its parents moves or is re-parented; a cheap test
  // of whether a world pose computed earlier still holds.
  std::uint64_t chainVersion() const;
  void markChanged() { ++m_version; }

  Transform* parent() const;
  // Re-parents the object; with worldPositionStays the object keeps its place in the world.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* child(int index) const;
  Transform* root() const;
  bool isChildOf(const Transform* other) const;

 private:
  SceneObject* m_owner;
  Vec3 m_localPosition{0, 0, 0};
  Quat m_localRotation{1, 0, 0, 0};
  Vec3 m_localScale{1, 1, 1};
  std::uint32_t m_version = 0;
};

}  // namespace bd
