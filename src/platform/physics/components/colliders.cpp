// SPDX-License-Identifier: Apache-2.0
// Collider and rigid-body behaviours: their shapes and the properties they hand to the world.
#include "platform/physics/components/physics_components.h"

#include "platform/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace bd {

// ---- colliders ----------------------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object and climbs, so the nearest body wins. A disabled Rigidbody
  // is passed over and the search goes on to its ancestors.
  for (SceneObject* o = &object(); o; o = o->parent())
    if (auto* rb = o->getBehaviour<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(center); }

void Collider::onActivate() { PhysicsSystem::get().markDirty(object()); }

// A collider either has a body of its own, removed here, or is part of a Rigidbody's, whose object
// is marked so that its shapes are gathered again without this one.
void Collider::onDeactivate() {
  PhysicsSystem& ps = PhysicsSystem::get();
  if (m_body != phys::kNoBody) ps.removeBody(m_body);
  m_body = phys::kNoBody;
  if (Rigidbody* rb = attachedRigidbody()) ps.markDirty(rb->object());
}

void Collider::onDestroy() {
  if (m_body != phys::kNoBody) PhysicsSystem::get().removeBody(m_body);
  m_body = phys::kNoBody;
}

namespace {
// Sizes use the absolute scale, as a mirrored object has no negative extent; the centres below use
// the signed scale so that they are mirrored with it.
Vec3 absScale(const Vec3& s) { return {std::abs(s.x), std::abs(s.y), std::abs(s.z)}; }
float maxOf(const Vec3& v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

void BoxCollider::shapes(std::vector<phys::Shape>& out, const Vec3& scale) const {
  const Vec3 s = absScale(scale);
  // Size is the full edge length and Shape::box takes halves. Size (2,1,1) at scale (1,-3,1) gives
  // half extents (1, 1.5, 0.5), none going below 5 mm.
  out.push_back(phys::Shape::box(glm::max(size * s * 0.5f, Vec3(0.005f)), center * scale));
}

void SphereCollider::shapes(std::vector<phys::Shape>& out, const Vec3& scale) const {
  // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1,2,3) becomes
  // 1.5.
  out.push_back(phys::Shape::sphere(std::max(radius * maxOf(absScale(scale)), 0.005f), center * scale));
}

void CapsuleCollider::shapes(std::vector<phys::Shape>& out, const Vec3& scale) const {
  const Vec3 s = absScale(scale);
  // The capsule stands along y, so x and z scale its radius and y its height. The height is kept
  // at two radii or more: radius 0.5, height 2 at scale (2,1,1) gives radius 1 and height 2, which
  // is a sphere.
  const float r = std::max(radius * std::max(s.x, s.z), 0.005f);
  out.push_back(phys::Shape::capsule(r, std::max(height * s.y, 2 * r), center * scale));
}

// Appends the shapes standing in for each mesh kind, with the scale already applied. Only the
// wedge yields real triangles, so only it runs into buildShapes' ban on mesh colliders for dynamic
// bodies; the rest are convex pieces.
void MeshCollider::shapes(std::vector<phys::Shape>& out, const Vec3& scale) const {
  const Vec3 d = size * absScale(scale);
  const Vec3 c = center * scale;
  switch (mesh) {
    case MeshKind::Wedge: {
      // Full height at +z, nothing at -z; the base lies at y = 0 (as the renderer draws it).
      const float x = d.x * 0.5f, z = d.z * 0.5f, h = d.y;
      // Corners 0 to 3 are the base, 4 and 5 the raised edge at +z. The index list depends on this
      // order.
      std::vector<glm::vec3> v = {{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}, {-x, h, z}, {x, h, z}};
      for (auto& p : v) p += c;
      std::vector<std::uint32_t> idx = {0, 4, 5, 0, 5, 1,   // slope
                                        3, 2, 5, 3, 5, 4,   // back wall
                                        0, 1, 2, 0, 2, 3,   // base
                                        0, 3, 4, 1, 5, 2};  // sides
      out.push_back(phys::Shape::mesh(std::move(v), std::move(idx)));
      break;
    }
    case MeshKind::Stairs: {
      // One solid block per step, climbing towards +z from the origin.
      const int n = std::max(1, steps);
      const float sh = d.y / n, sd = d.z / n;
      for (int i = 0; i < n; ++i) {
        const float top = sh * (i + 1);
        // Each block reaches from the floor to its own top, so there are no gaps underneath. For
        // size (2,3,6) and 3 steps, the block i = 1 is 2 high and 2 deep, centred at y = 1 and z =
        // 3 from c.
        out.push_back(phys::Shape::box({d.x * 0.5f, top * 0.5f, sd * 0.5f}, c + Vec3(0, top * 0.5f, sd * (i + 0.5f))));
      }
      break;
    }
    case MeshKind::Plane:
      // A slab 0.1 thick, lowered by half of that so its top face lies exactly at the plane's
      // height.
      out.push_back(phys::Shape::box({d.x * 0.5f, 0.05f, d.z * 0.5f}, c + Vec3(0, -0.05f, 0)));
      break;
    case MeshKind::Sphere: out.push_back(phys::Shape::sphere(std::max(maxOf(d) * 0.5f, 0.005f), c)); break;
    case MeshKind::Cylinder:
      // Approximated by a capsule, so the ends are round and stay within the given height. Size
      // (1,2,1) gives radius 0.5 and total height 2, of which makeConvex leaves 1 as the straight
      // part.
      out.push_back(phys::Shape::capsule(std::max(std::max(d.x, d.z) * 0.5f, 0.005f), std::max(d.y, d.x), c));
      break;
    case MeshKind::None: break;
    case MeshKind::Box:
    // Shares the default, so a kind without a case of its own collides as its bounding box.
    default: out.push_back(phys::Shape::box(glm::max(d * 0.5f, Vec3(0.005f)), c)); break;
  }
}

void Collider::describe(TypeBuilder<Collider>& t) {
  t.field("isTrigger", &Collider::isTrigger)
      .field("center", &Collider::center)
      .field("friction", &Collider::friction)
      .field("restitution", &Collider::restitution);
}
void BoxCollider::describe(TypeBuilder<BoxCollider>& t) { t.base<Collider>().field("size", &BoxCollider::size); }
void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.base<Collider>().field("radius", &SphereCollider::radius);
}
void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  t.base<Collider>().field("radius", &CapsuleCollider::radius).field("height", &CapsuleCollider::height);
}
void MeshCollider::describe(TypeBuilder<MeshCollider>& t) {
  t.base<Collider>().field("mesh", &MeshCollider::mesh).field("size", &MeshCollider::size).field("steps", &MeshCollider::steps);
}

// ---- rigid bodies ---------------------------------------------------------------------------------------

namespace {
phys::World& world() { return PhysicsSystem::get().world(); }
}  // namespace

void Rigidbody::setMass(float kg) {
  // An unusable mass becomes 1 kg here. World::setMass would merely ignore it, and m_mass would
  // then differ from the mass the body really has.
  m_mass = (kg > 0.0f && std::isfinite(kg)) ? kg : 1.0f;
  if (m_body) world().setMass(m_body, m_mass);
}

void Rigidbody::setDrag(float d) {
  // The value is kept even when there is no body yet, and invalid drag becomes zero instead of
  // leaving the old value in place.
  m_drag = (d >= 0.0f && std::isfinite(d)) ? d : 0.0f;
  if (m_body) world().setLinearDrag(m_body, m_drag);
}

void Rigidbody::setAngularDrag(float d) {
  m_angularDrag = (d >= 0.0f && std::isfinite(d)) ? d : 0.0f;
  if (m_body) world().setAngularDrag(m_body, m_angularDrag);
}

void Rigidbody::setKinematic(bool k) {
  m_kinematic = k;
  if (m_body) world().setKinematic(m_body, k);
}

Vec3 Rigidbody::velocity() const {
  if (m_body) return world().linearVelocity(m_body);
  // Until a body exists, reports the velocity waiting to be applied, so a caller reads back what
  // it has just set.
  return m_hasPendingVelocity ? m_pendingVelocity : Vec3(0);
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (m_body)
    world().setLinearVelocity(m_body, v);
  else {
    m_pendingVelocity = v;
    m_hasPendingVelocity = true;
  }
}

Vec3 Rigidbody::angularVelocity() const { return m_body ? world().angularVelocity(m_body) : Vec3(0); }

void Rigidbody::setAngularVelocity(const Vec3& v) {
  if (m_body) world().setAngularVelocity(m_body, v);
}

void Rigidbody::AddForce(const Vec3& force) {
  // The body may not be built yet in the frame it was added; sync gives it the chance, and the
  // second test covers the case where there is still none.
  if (!m_body) PhysicsSystem::get().sync();
  if (m_body) world().addForce(m_body, force);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& centre, float radius, float upwardsModifier) {
  if (!m_body) PhysicsSystem::get().sync();  // a body added this frame is built now
  if (m_body) world().addExplosionForce(m_body, force, centre, radius, upwardsModifier);
}

void Rigidbody::setPose(const Vec3& position, const Quat& rotation) {
  // The transform is written first and even without a body, so both sides agree on the pose before
  // sync runs.
  transform().setPosition(position);
  transform().setRotation(rotation);
  if (!m_body) return;
  world().setPose(m_body, position, rotation);
  PhysicsSystem::get().sync();
}

void Rigidbody::onActivate() { PhysicsSystem::get().markDirty(object()); }

void Rigidbody::onDeactivate() {
  PhysicsSystem& ps = PhysicsSystem::get();
  // The body goes before the object is marked, so that the rebuild does not meet the old id.
  if (m_body) ps.removeBody(m_body);
  m_body = phys::kNoBody;
  ps.markDirty(object());  // its colliders stand on their own now
}

void Rigidbody::onDestroy() {
  if (m_body) PhysicsSystem::get().removeBody(m_body);
  m_body = phys::kNoBody;
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
  // Registered as properties rather than fields, so values set through the type description pass
  // the setters' checks and reach a live body.
  t.property("mass", &Rigidbody::mass, &Rigidbody::setMass)
      .property("drag", &Rigidbody::drag, &Rigidbody::setDrag)
      .property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag)
      .property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic)
      .property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity);
}

}  // namespace bd
