// SPDX-License-Identifier: Apache-2.0
// Keeps the physics world in step with the scene: builds bodies for colliders and rigid bodies,
// moves them with their objects, writes dynamic bodies back, and reports triggers and contacts to
// the behaviours of both objects.
#include "platform/physics/components/physics_components.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <utility>

namespace bd {

namespace {
Installed<PhysicsSystem> g_physics;  // made by the engine
}  // namespace

PhysicsSystem& PhysicsSystem::get() { return *g_physics; }

EnginePart PhysicsSystem::enginePart() { return g_physics.adopt(std::unique_ptr<PhysicsSystem>(new PhysicsSystem())); }

PhysicsSystem::PhysicsSystem() : m_world(std::make_unique<phys::World>()) {}

void PhysicsSystem::resetForTests() {
  m_world = std::make_unique<phys::World>();
  m_owners.clear();
  m_retired.clear();
  m_dirty.clear();
  beforeWorldStep.clear();
}

// Compares the whole id, not just the slot. A slot is used again for later bodies, so an id kept
// from an earlier body finds a record with another id and gets null. kNoBody has to be ruled out
// by name because empty records carry it as their id.
const PhysicsSystem::BodyOwner* PhysicsSystem::owner(phys::BodyId id) const {
  const std::uint32_t slot = phys::slotOf(id);
  if (id == phys::kNoBody || slot >= m_owners.size() || m_owners[slot].id != id) return nullptr;
  return &m_owners[slot];
}

// Runs the const lookup and takes off the const that as_const put on; the record belongs to a
// non-const system here.
PhysicsSystem::BodyOwner* PhysicsSystem::owner(phys::BodyId id) {
  return const_cast<BodyOwner*>(std::as_const(*this).owner(id));
}

// Overwrites whatever the slot held, so no reference or removed flag of an earlier body leaks into
// the new one. The resize may move the whole vector: pointers and references to other records must
// not be kept across a call.
PhysicsSystem::BodyOwner& PhysicsSystem::claim(phys::BodyId id) {
  const std::uint32_t slot = phys::slotOf(id);
  if (m_owners.size() <= slot) m_owners.resize(slot + 1);
  BodyOwner& own = m_owners[slot];
  own = BodyOwner{};
  own.id = id;
  return own;
}

// For a compound body this is the one primary collider, whichever of its shapes was touched. Null
// when the body has no record, has no collider, or the collider is gone. A removed body still
// resolves until forgetReported() clears its record.
Collider* PhysicsSystem::colliderOf(phys::BodyId body) const {
  const BodyOwner* o = owner(body);
  return o ? o->primary.get() : nullptr;
}

Rigidbody* PhysicsSystem::rigidbodyOf(phys::BodyId body) const {
  const BodyOwner* o = owner(body);
  return o ? o->rigidbody.get() : nullptr;
}

void PhysicsSystem::markDirty(SceneObject& object) { m_dirty.emplace_back(&object); }

// Ids that are no longer in the world are ignored, so a body is retired once. The record stays in
// place because dispatch() needs its collider and object to report the exits after the next step.
void PhysicsSystem::removeBody(phys::BodyId id) {
  if (!m_world->exists(id)) return;
  m_world->removeBody(id);
  if (BodyOwner* o = owner(id)) {
    o->removed = true;  // kept so its exits can still be reported
    m_retired.push_back({id, m_world->stepCount()});
  }
}

void PhysicsSystem::forgetReported() {
  if (m_retired.empty()) return;
  // The exits of a body removed before this step were in the report just dispatched.
  const std::uint64_t step = m_world->stepCount();
  auto reported = [step](const Retired& r) { return r.removedAt < step; };
  for (const Retired& r : m_retired)
    if (reported(r))
      if (BodyOwner* o = owner(r.id); o && o->removed) *o = BodyOwner{};
  std::erase_if(m_retired, reported);
}

void PhysicsSystem::buildDirty() {
  for (int round = 0; round < 4 && !m_dirty.empty(); ++round) {
    std::vector<Ref<SceneObject>> dirty;
    dirty.swap(m_dirty);
    for (auto& ref : dirty)
      if (SceneObject* o = ref.get()) rebuild(*o);
  }
}

// A solid collider under a rigid body already rebuilds the whole compound in the first loop. The
// second loop is for rigid bodies whose own object has no such collider, with shapes only on
// children or none at all.
void PhysicsSystem::rebuild(SceneObject& o) {
  for (Collider* c : o.getBehaviours<Collider>()) rebuildCollider(*c);
  for (Rigidbody* rb : o.getBehaviours<Rigidbody>())
    if (rb->isActiveAndEnabled()) rebuildRigidbody(*rb);
}

namespace {

struct Pose {
  Vec3 p;
  Quat q;
};

Pose poseOf(const SceneObject& o) {
  Pose p;
  o.transform().worldPose(p.p, p.q);
  return p;
}

// Tolerances are 0.01 mm and roughly 0.05 degrees. The absolute value is needed because q and -q
// are the same rotation, with a dot product of -1.
bool samePose(const Vec3& a, const Quat& qa, const Vec3& b, const Quat& qb) {
  return glm::length(a - b) < 1e-5f && std::abs(glm::dot(qa, qb)) > 1.0f - 1e-7f;
}

// Solid colliders that belong to a rigid body: on its object and below, down to another body.
void gatherCompound(SceneObject& o, const Rigidbody& rb, std::vector<Collider*>& out, bool isRoot) {
  if (!o.activeInHierarchy()) return;
  // An active rigid body further down owns its own subtree, so the walk stops there. A disabled
  // one does not, and its colliders count towards this body. The root is exempt, as it would
  // otherwise stop at itself.
  if (!isRoot)
    if (auto* other = o.getBehaviour<Rigidbody>(); other && other->isActiveAndEnabled()) return;
  for (Collider* c : o.getBehaviours<Collider>())
    if (c->isActiveAndEnabled() && !c->isTrigger) out.push_back(c);
  for (const auto& child : o.children()) gatherCompound(*child, rb, out, false);
}

}  // namespace

void PhysicsSystem::rebuildCollider(Collider& c) {
  // The old body goes before the active check, so a disabled collider ends up with no body of its
  // own.
  if (c.m_body != phys::kNoBody) {
    removeBody(c.m_body);
    c.m_body = phys::kNoBody;
  }
  if (!c.isActiveAndEnabled()) return;
  Rigidbody* rb = c.attachedRigidbody();
  // A solid collider has no body here; the compound is gathered again from scratch and picks it
  // up. Triggers carry on below even with a rigid body.
  if (rb && !c.isTrigger) {
    rebuildRigidbody(*rb);
    return;
  }
  SceneObject& o = c.object();
  phys::BodyDesc d;
  c.shapes(d.shapes, o.transform().lossyScale());
  // A trigger riding on a rigid body follows it as a kinematic body.
  d.motion = rb ? phys::MotionType::Kinematic : phys::MotionType::Static;
  const Pose pose = poseOf(o);
  d.position = pose.p;
  d.rotation = pose.q;
  d.trigger = c.isTrigger;
  d.layer = o.layer();
  d.friction = c.friction;
  d.restitution = c.restitution;
  const phys::BodyId id = m_world->createBody(d);
  if (id == phys::kNoBody) {
    log::warn("Collider on '" + o.path() + "' could not be built");
    return;
  }
  c.m_body = id;
  BodyOwner& own = claim(id);
  own.collider = &c;
  own.object = &o;
  own.primary = &c;
  own.lastPosition = pose.p;
  own.lastRotation = pose.q;
  // The body was created at this very pose, so syncPoses() must not take it for a move on the next
  // step.
  own.lastVersion = o.transform().chainVersion();
}

void PhysicsSystem::rebuildRigidbody(Rigidbody& rb) {
  SceneObject& root = rb.object();
  std::vector<Collider*> colliders;
  gatherCompound(root, rb, colliders, true);
  const Pose rootPose = poseOf(root);
  const glm::mat4 toLocal = glm::inverse(root.transform().localToWorld());
  const Vec3 rootScale = root.transform().lossyScale();
  std::vector<phys::Shape> shapes;
  for (Collider* c : colliders) {
    if (c->m_body != phys::kNoBody) {  // it stood on its own until now
      removeBody(c->m_body);
      c->m_body = phys::kNoBody;
    }
    SceneObject& co = c->object();
    std::vector<phys::Shape> mine;
    c->shapes(mine, co.transform().lossyScale());
    // Into the body's frame (position and rotation; the shapes already carry their scale). The
    // body's own colliders sit at its origin exactly: worked out through the matrices they would
    // be off by rounding, and a body of one collider would become a compound of one.
    const bool own = &co == &root;
    const Vec3 relPos = own ? Vec3(0.0f) : Vec3(toLocal * glm::vec4(co.transform().position(), 1.0f)) * rootScale;
    const Quat relRot = own ? Quat(1, 0, 0, 0) : glm::normalize(glm::inverse(rootPose.q) * co.transform().rotation());
    for (phys::Shape& s : mine) {
      s.offset = relPos + relRot * s.offset;
      s.rotation = glm::normalize(relRot * s.rotation);
      shapes.push_back(std::move(s));
    }
  }
  Collider* primary = nullptr;
  for (Collider* c : colliders)
    if (&c->object() == &root) {
      primary = c;
      break;
    }
  if (!primary && !colliders.empty()) primary = colliders.front();

  if (rb.m_body != phys::kNoBody && m_world->exists(rb.m_body)) {
    m_world->setShapes(rb.m_body, shapes);
  } else {
    phys::BodyDesc d;
    d.shapes = std::move(shapes);
    d.motion = rb.m_kinematic ? phys::MotionType::Kinematic : phys::MotionType::Dynamic;
    d.mass = rb.m_mass;
    d.position = rootPose.p;
    d.rotation = rootPose.q;
    d.layer = root.layer();
    d.linearDrag = rb.m_drag;
    d.angularDrag = rb.m_angularDrag;
    if (primary) {
      d.friction = primary->friction;
      d.restitution = primary->restitution;
    }
    const phys::BodyId id = m_world->createBody(d);
    if (id == phys::kNoBody) {
      log::warn("Rigid body on '" + root.path() + "' could not be built");
      return;
    }
    rb.m_body = id;
    if (rb.m_hasPendingVelocity) {
      m_world->setLinearVelocity(id, rb.m_pendingVelocity);
      rb.m_hasPendingVelocity = false;
    }
  }
  BodyOwner& own = claim(rb.m_body);
  own.rigidbody = &rb;
  own.object = &root;
  own.primary = primary;
  own.lastPosition = rootPose.p;
  own.lastRotation = rootPose.q;
  own.lastVersion = root.transform().chainVersion();
}

void PhysicsSystem::syncPoses() {
  for (BodyOwner& o : m_owners) {
    if (o.removed || o.id == phys::kNoBody) continue;
    const phys::BodyId id = o.id;
    SceneObject* obj = o.object.get();
    if (!obj) continue;
    const std::uint64_t version = obj->transform().chainVersion();
    if (version == o.lastVersion) continue;  // nothing above or at the object has moved
    o.lastVersion = version;
    const Pose pose = poseOf(*obj);
    if (samePose(pose.p, pose.q, o.lastPosition, o.lastRotation)) continue;
    switch (m_world->motionType(id)) {
      case phys::MotionType::Kinematic: m_world->moveKinematic(id, pose.p, pose.q); break;
      default: m_world->setPose(id, pose.p, pose.q); break;  // static bodies and moved dynamic ones
    }
    o.lastPosition = pose.p;
    o.lastRotation = pose.q;
  }
}

void PhysicsSystem::writeBack() {
  m_world->awakeBodies(m_awake);
  for (const phys::BodyPose& pose : m_awake) {
    BodyOwner* o = owner(pose.body);
    if (!o || o->removed || !o->rigidbody) continue;
    SceneObject* obj = o->object.get();
    if (!obj) continue;
    obj->transform().setPositionAndRotation(pose.position, pose.rotation);
    // Taken as the body's own pose: the next step sees no move unless something else moves it.
    o->lastPosition = pose.position;
    o->lastRotation = pose.rotation;
    o->lastVersion = obj->transform().chainVersion();
  }
}

namespace {

// The report hooks (HookBits) that the object's active behaviours override: most objects in a
// report (props, scenery) have none, and are passed over without a call.
unsigned listeners(const SceneObject* o) {
  unsigned kinds = 0;
  if (!o || !o->activeInHierarchy()) return kinds;
  for (const auto& b : o->behaviours())
    if (b->isActiveAndEnabled()) kinds |= b->hooks() & (kHookTrigger | kHookCollision);
  return kinds;
}

// Every active behaviour of the object hears the report. Behaviours added by a hook (a prop made
// loose) wait for the next report; destroys are deferred, so the list is safe to walk by index.
template <class Fn>
void tellBehaviours(SceneObject* o, Fn&& fn) {
  if (!o || !o->activeInHierarchy()) return;
  const std::size_t n = o->behaviours().size();
  // The second bound covers a list that a hook made shorter. The active check is made per
  // behaviour, since an earlier hook may have disabled a later one.
  for (std::size_t i = 0; i < n && i < o->behaviours().size(); ++i) {
    Behaviour* b = o->behaviours()[i].get();
    if (b->isActiveAndEnabled()) fn(*b);
  }
}

}  // namespace

bool PhysicsSystem::heard(BodyOwner& owner, unsigned kind) {
  const std::uint64_t epoch = Runtime::get().behaviourEpoch();
  if (owner.listensAt != epoch) {
    owner.listens = listeners(owner.object.get());
    owner.listensAt = epoch;
  }
  return owner.listens & kind;
}

void PhysicsSystem::dispatch() {
  if (m_world->triggerEvents().empty() && m_world->contactEvents().empty()) return;
  // Copies (into storage kept from step to step): a hook may add or remove bodies.
  m_triggerReport.assign(m_world->triggerEvents().begin(), m_world->triggerEvents().end());
  m_contactReport.assign(m_world->contactEvents().begin(), m_world->contactEvents().end());

  for (const phys::TriggerEvent& e : m_triggerReport) {
    BodyOwner* a = owner(e.trigger);
    BodyOwner* b = owner(e.other);
    if (!a || !b) continue;
    // A body that left the world is reported once more (its exit), and only as an exit.
    if ((a->removed || b->removed) && e.phase != phys::Phase::Exit) continue;
    if (!heard(*a, kHookTrigger) && !heard(*b, kHookTrigger)) continue;
    Ref<Collider> ca = a->primary, cb = b->primary;
    Ref<SceneObject> oa = a->object, ob = b->object;
    auto send = [&](SceneObject* to, Collider* other) {
      // Asked again: the other side's hooks may have added or woken a listener here.
      if (!other || !(listeners(to) & kHookTrigger)) return;
      Ref<Collider> keep(other);
      tellBehaviours(to, [&](Behaviour& beh) {
        if (!keep) return;
        switch (e.phase) {
          case phys::Phase::Enter: beh.onTriggerEnter(*keep); break;
          case phys::Phase::Stay: beh.onTriggerStay(*keep); break;
          case phys::Phase::Exit: beh.onTriggerExit(*keep); break;
        }
      });
    };
    send(oa.get(), cb.get());
    send(ob.get(), ca.get());
  }

  for (const phys::ContactEvent& e : m_contactReport) {
    BodyOwner* a = owner(e.a);
    BodyOwner* b = owner(e.b);
    if (!a || !b) continue;
    if ((a->removed || b->removed) && e.phase != phys::Phase::Exit) continue;
    if (!heard(*a, kHookCollision) && !heard(*b, kHookCollision)) continue;
    Ref<Collider> ca = a->primary, cb = b->primary;
    Ref<SceneObject> oa = a->object, ob = b->object;
    auto send = [&](SceneObject* to, Collider* other, const Vec3& normal) {
      if (!other || !(listeners(to) & kHookCollision)) return;
      Contact c{other, e.point, normal, e.separation};
      Ref<Collider> keep(other);
      tellBehaviours(to, [&](Behaviour& beh) {
        if (!keep) return;
        switch (e.phase) {
          case phys::Phase::Enter: beh.onCollisionEnter(c); break;
          case phys::Phase::Stay: beh.onCollisionStay(c); break;
          case phys::Phase::Exit: beh.onCollisionExit(c); break;
        }
      });
    };
    send(oa.get(), cb.get(), e.normal);  // the normal points from b towards a
    send(ob.get(), ca.get(), -e.normal);
  }
}

// The order matters. Bodies must exist before poses are pushed, and objects must have their new
// poses before any hook reads them. Records may only be dropped after dispatch() has used them for
// exits. A function in beforeWorldStep must not add to or remove from that list while it is being
// walked.
void PhysicsSystem::step(float dt) {
  sync();
  syncPoses();
  for (auto& hook : beforeWorldStep)
    if (hook) hook(dt);
  m_world->step(dt);
  writeBack();
  dispatch();
  forgetReported();
  sync();  // bodies changed by the hooks are ready for queries before the next step
}

std::optional<RaycastHit> PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 LayerMask mask, bool hitTriggers, phys::BodyId ignore) {
  // Builds pending bodies, but does not push the poses of objects that merely moved; those reach
  // the world in step().
  sync();
  auto hit = m_world->raycast(origin, direction, maxDistance, mask.bits, hitTriggers, ignore);
  if (!hit) return std::nullopt;
  // The collider is null when the body has no record or no primary collider, so a hit alone does
  // not promise one.
  return RaycastHit{colliderOf(hit->body), hit->point, hit->normal, hit->distance};
}

std::vector<Collider*> PhysicsSystem::overlapSphere(const Vec3& centre, float radius, LayerMask mask, bool hitTriggers) {
  sync();
  std::vector<Collider*> out;
  for (phys::BodyId id : m_world->overlapSphere(centre, radius, mask.bits, hitTriggers))
    if (Collider* c = colliderOf(id)) out.push_back(c);
  return out;
}

void registerPhysicsComponents() {
  registerRenderModel();
  Registry& r = Registry::get();
  r.add<Collider>("Collider");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<MeshCollider>("MeshCollider");
  r.add<Rigidbody>("Rigidbody");
}

}  // namespace bd
