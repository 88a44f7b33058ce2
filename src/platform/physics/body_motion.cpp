// SPDX-License-Identifier: Apache-2.0
// Poses, velocities, mass properties, drag and forces of single bodies.
#include <algorithm>
#include <cmath>

#include "platform/physics/world_impl.h"

namespace bd::phys {

namespace {

// NaN fails the first test, so friction, restitution and drag setters ignore it, along with
// infinities and negative values, and keep the previous value.
bool validScalar(float v) { return std::isfinite(v) && v >= 0.0f; }

}  // namespace

glm::vec3 World::position(BodyId id) const {
  const Impl& w = *m_impl;
  const Body* b = w.find(id);
  if (!b) return glm::vec3(0.0f);
  glm::vec3 pos;
  glm::quat rot;
  // Goes through bulletToOrigin because the Bullet transform is that of the centre of mass, not of
  // the origin callers placed.
  w.bulletToOrigin(*b, b->rb->getWorldTransform(), pos, rot);
  return pos;
}

glm::quat World::rotation(BodyId id) const {
  const Impl& w = *m_impl;
  const Body* b = w.find(id);
  if (!b) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // The centre-of-mass offset is a pure translation, so the rotation can be read without
  // converting.
  return normalised(toGlm(b->rb->getWorldTransform().getRotation()));
}

// Teleports the body at once, whatever its motion type. A dynamic body keeps its velocity and is
// woken; the others have theirs zeroed. A non-finite position is ignored, while a bad rotation
// becomes identity in originToBullet.
void World::setPose(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || !finite(position)) return;
  btTransform t = w.originToBullet(*b, position, rotation);
  btRigidBody& rb = *b->rb;
  rb.setWorldTransform(t);
  // Set together with the world transform so that Bullet does not interpolate across the jump, or
  // derive a huge velocity from it for a kinematic body.
  rb.setInterpolationWorldTransform(t);
  // Lets callers tell a jump from ordinary motion by comparing the count with one they read
  // earlier.
  ++b->teleports;
  // A target queued earlier by moveKinematic must not pull the body away from its new pose.
  b->pendingMove = false;
  if (b->motion != MotionType::Dynamic) {
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
  }
  w.refreshPairsOf(*b);
  if (b->motion == MotionType::Dynamic) rb.activate(true);
}

std::uint32_t World::teleports(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->teleports : 0;
}

// Both go through setPose with the other half of the current pose, so each call counts as a
// teleport and drops a pending move.
void World::setPosition(BodyId id, const glm::vec3& position) { setPose(id, position, rotation(id)); }
void World::setRotation(BodyId id, const glm::quat& rotation) { setPose(id, position(id), rotation); }

// Records a target for a kinematic body and leaves its current pose alone. Bodies of other types
// have no queued moves and are teleported instead.
void World::moveKinematic(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || !finite(position)) return;
  if (b->motion != MotionType::Kinematic) {
    setPose(id, position, rotation);
    return;
  }
  b->moveTarget = w.originToBullet(*b, position, rotation);
  // The id is queued once while a move is pending; a further call only replaces the target, so the
  // last one wins.
  if (!b->pendingMove) w.moves.push_back(id);
  b->pendingMove = true;
}

glm::vec3 World::linearVelocity(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? toGlm(b->rb->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 World::angularVelocity(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? toGlm(b->rb->getAngularVelocity()) : glm::vec3(0.0f);
}

// Sets the velocity of the centre of mass. Static and kinematic bodies are ignored, and the
// wake-up is needed because Bullet does not move a sleeping body whatever its velocity.
void World::setLinearVelocity(BodyId id, const glm::vec3& velocity) {
  Body* b = m_impl->find(id);
  if (!b || b->motion != MotionType::Dynamic || !finite(velocity)) return;
  b->rb->setLinearVelocity(toBt(velocity));
  b->rb->activate(true);
}

void World::setAngularVelocity(BodyId id, const glm::vec3& velocity) {
  Body* b = m_impl->find(id);
  if (!b || b->motion != MotionType::Dynamic || !finite(velocity)) return;
  b->rb->setAngularVelocity(toBt(velocity));
  b->rb->activate(true);
}

glm::vec3 World::pointVelocity(BodyId id, const glm::vec3& worldPoint) const {
  const Body* b = m_impl->find(id);
  if (!b) return glm::vec3(0.0f);
  // Bullet expects the point relative to the centre of mass, in world axes, and adds spin × offset
  // to the linear velocity. Linear (1,0,0), spin (0,2,0) and offset (0,0,1) give (3,0,0).
  btVector3 rel = toBt(worldPoint) - b->rb->getCenterOfMassPosition();
  return toGlm(b->rb->getVelocityInLocalPoint(rel));
}

float World::mass(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->mass : 0.0f;
}

void World::setMass(BodyId id, float mass) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  // Written as !(mass > 0) so that NaN is rejected as well as zero and negative values.
  if (!b || !(mass > 0.0f) || !std::isfinite(mass)) return;
  b->mass = mass;
  // The mass is still remembered for a static or kinematic body; applyMassAndFlags uses it if the
  // body is dynamic when that runs.
  if (b->motion != MotionType::Dynamic) return;
  btVector3 inertia(0, 0, 0);
  if (b->compound && b->compound->getNumChildShapes() == 0) {
    float i = 0.4f * mass * 0.25f;
    inertia.setValue(i, i, i);
  } else {
    b->root->calculateLocalInertia(mass, inertia);
  }
  b->rb->setMassProps(mass, inertia);
  b->rb->updateInertiaTensor();
  // Bullet holds gravity as a force, so it is set again for the new mass; otherwise the body could
  // fall at the wrong rate.
  b->rb->setGravity(w.gravityOf(*b));
  b->rb->activate(true);
}

glm::vec3 World::centreOfMass(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->com : glm::vec3(0.0f);
}

// Moves the centre of mass while the origin stays where it is in the world. Every shape's place is
// relative to the centre, so the shapes are rebuilt.
void World::setCentreOfMass(BodyId id, const glm::vec3& local) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || !finite(local) || b->com == local) return;
  glm::vec3 pos;
  glm::quat rot;
  // Must be read before com changes: the Bullet transform still belongs to the old centre, and
  // converting it with the new one would shift the body.
  w.bulletToOrigin(*b, b->rb->getWorldTransform(), pos, rot);
  // A copy, because buildShapes assigns the body's shapeDescs and the input should not be the list
  // being replaced.
  std::vector<Shape> shapes = b->shapeDescs;
  b->com = local;
  w.rebuild(*b, shapes, pos, rot);
}

glm::vec3 World::worldCentreOfMass(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? toGlm(b->rb->getCenterOfMassPosition()) : glm::vec3(0.0f);
}

float World::friction(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? float(b->rb->getFriction()) : 0.0f;
}

void World::setFriction(BodyId id, float friction) {
  if (Body* b = m_impl->find(id); b && validScalar(friction)) b->rb->setFriction(friction);
}

float World::restitution(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? float(b->rb->getRestitution()) : 0.0f;
}

void World::setRestitution(BodyId id, float restitution) {
  if (Body* b = m_impl->find(id); b && validScalar(restitution)) b->rb->setRestitution(restitution);
}

float World::linearDrag(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->linearDrag : 0.0f;
}

void World::setLinearDrag(BodyId id, float drag) {
  // Stored only on our side; Bullet's own damping is held at zero by applyMassAndFlags.
  if (Body* b = m_impl->find(id); b && validScalar(drag)) b->linearDrag = drag;
}

float World::angularDrag(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->angularDrag : 0.0f;
}

void World::setAngularDrag(BodyId id, float drag) {
  if (Body* b = m_impl->find(id); b && validScalar(drag)) b->angularDrag = drag;
}

bool World::usesGravity(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b && b->useGravity;
}

void World::setUseGravity(BodyId id, bool useGravity) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || b->useGravity == useGravity) return;
  b->useGravity = useGravity;
  b->rb->setGravity(w.gravityOf(*b));
  // A resting body that has just gained gravity would otherwise hang asleep in the air.
  if (b->motion == MotionType::Dynamic) b->rb->activate(true);
}

void World::setCanSleep(BodyId id, bool canSleep) {
  Body* b = m_impl->find(id);
  if (!b || b->canSleep == canSleep) return;
  b->canSleep = canSleep;
  // Forced for the same reason as in applyMassAndFlags: only this call can leave
  // DISABLE_DEACTIVATION.
  if (b->motion == MotionType::Dynamic) b->rb->forceActivationState(canSleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
}

// Replaces the contents of `out` with origin poses of the dynamic bodies. Only ISLAND_SLEEPING is
// left out, so a body that is merely about to sleep is still reported.
void World::awakeBodies(std::vector<BodyPose>& out) const {
  const Impl& w = *m_impl;
  out.clear();
  for (const Body* b : w.dynamic) {
    if (b->rb->getActivationState() == ISLAND_SLEEPING) continue;
    BodyPose& p = out.emplace_back();
    p.body = b->id;
    w.bulletToOrigin(*b, b->rb->getWorldTransform(), p.position, p.rotation);
  }
}

bool World::isSleeping(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b && b->motion == MotionType::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void World::wake(BodyId id) {
  if (Body* b = m_impl->find(id); b && b->motion == MotionType::Dynamic) b->rb->activate(true);
}

// --- forces ---------------------------------------------------------------------------------

namespace {

// Common gate for forces and impulses: null unless the body exists, is dynamic and is currently in
// the world, so the callers below do nothing in the other cases.
btRigidBody* pushable(World::Impl& w, BodyId id) {
  Body* b = w.find(id);
  if (!b || b->motion != MotionType::Dynamic || !b->inWorld) return nullptr;
  return b->rb.get();
}

// Direction and size of an explosion's push on a body; false when it does not reach the body.
bool explosionPush(const btRigidBody& rb, float strength, const glm::vec3& centre, float radius,
                   float upwardsModifier, btVector3& push) {
  if (!std::isfinite(strength) || !finite(centre) || !(radius > 0.0f) || !std::isfinite(radius) ||
      !std::isfinite(upwardsModifier))
    return false;
  btVector3 com = rb.getCenterOfMassPosition();
  btScalar distance = (com - toBt(centre)).length();
  // Reach is measured from the true centre to the body's centre of mass, not to its surface; a
  // body exactly at the radius gets nothing.
  if (distance >= radius) return false;
  // Lowering the source tilts the push upwards without changing its strength, which depends on the
  // real distance alone.
  btVector3 from = toBt(centre) - btVector3(0, upwardsModifier, 0);
  btVector3 dir = com - from;
  // With the source right on the centre of mass there is no direction to normalise, so the push
  // goes straight up.
  dir = dir.length2() > 1e-12f ? dir.normalized() : btVector3(0, 1, 0);
  // Falls off linearly to zero at the radius. Strength 100, radius 6, body 3 m away along x and
  // modifier 3: the size is 100 * (1 - 3/6) = 50, the direction (0.71, 0.71, 0), the push about
  // (35, 35, 0).
  push = dir * (strength * (1.0f - distance / radius));
  return true;
}

}  // namespace

void World::addForce(BodyId id, const glm::vec3& force) {
  if (btRigidBody* rb = pushable(*m_impl, id); rb && finite(force)) {
    // Bullet adds forces up and applies them over the coming step, so a lasting push has to be
    // added again for each step.
    rb->applyCentralForce(toBt(force));
    rb->activate(true);
  }
}

void World::addForceAtPosition(BodyId id, const glm::vec3& force, const glm::vec3& worldPoint) {
  if (btRigidBody* rb = pushable(*m_impl, id); rb && finite(force) && finite(worldPoint)) {
    // The offset from the centre of mass is the lever arm: a force whose line misses the centre
    // also turns the body.
    rb->applyForce(toBt(force), toBt(worldPoint) - rb->getCenterOfMassPosition());
    rb->activate(true);
  }
}

void World::addImpulse(BodyId id, const glm::vec3& impulse) {
  if (btRigidBody* rb = pushable(*m_impl, id); rb && finite(impulse)) {
    // Changes the velocity immediately by impulse / mass: 10 on a 5 kg body adds 2 m/s,
    // independent of the step length.
    rb->applyCentralImpulse(toBt(impulse));
    rb->activate(true);
  }
}

void World::addTorque(BodyId id, const glm::vec3& torque) {
  if (btRigidBody* rb = pushable(*m_impl, id); rb && finite(torque)) {
    rb->applyTorque(toBt(torque));
    rb->activate(true);
  }
}

void World::addExplosionForce(BodyId id, float force, const glm::vec3& centre, float radius,
                              float upwardsModifier) {
  btRigidBody* rb = pushable(*m_impl, id);
  btVector3 push;
  if (!rb || !explosionPush(*rb, force, centre, radius, upwardsModifier, push)) return;
  // Applied at the centre of mass, so an explosion moves a body but does not spin it.
  rb->applyCentralForce(push);
  rb->activate(true);
}

void World::addExplosionImpulse(BodyId id, float impulse, const glm::vec3& centre, float radius,
                                float upwardsModifier) {
  btRigidBody* rb = pushable(*m_impl, id);
  btVector3 push;
  if (!rb || !explosionPush(*rb, impulse, centre, radius, upwardsModifier, push)) return;
  // Same push as addExplosionForce, but taken as an instant change of momentum, which suits a
  // single blast.
  rb->applyCentralImpulse(push);
  rb->activate(true);
}

}  // namespace bd::phys
