// SPDX-License-Identifier: Apache-2.0
// The world's life, its bodies' membership in the Bullet world, and the fixed step.
#include <algorithm>
#include <functional>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/world_impl.h"

namespace bd::phys {

// Runs a Bullet dynamics world behind body ids: it makes, changes and removes bodies and advances
// them by fixed steps. A step frees old slots, applies queued moves and drag, simulates, then
// gathers the touching pairs and builds the events read afterwards. A body that leaves the world
// hands over its pairs as owed exits, and its slot stays reserved until they have been reported.
// Changes of shape, motion type, layer or trigger state take the body out of Bullet and put it
// back, so its pairs pass this filter again. The filter wants one dynamic body between two solids,
// but a trigger needs just one side that is not static, so a static trigger notices a kinematic
// body.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
  const Body* a = World::Impl::bodyOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
  const Body* b = World::Impl::bodyOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
  if (!a || !b || a == b) return false;
  if (!owner->collide(a->layer, b->layer)) return false;
  if (a->trigger || b->trigger) return a->motion != MotionType::Static || b->motion != MotionType::Static;
  return a->motion == MotionType::Dynamic || b->motion == MotionType::Dynamic;
}

World::Impl::Impl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<WorldDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
  world->setGravity(toBt(gravity));
  // Resting and static bodies keep their bounds; teleports refresh them explicitly.
  world->setForceUpdateAllAabbs(false);
  filter.owner = this;
  // With a callback set, Bullet ignores the group and mask given to addRigidBody, so the layer
  // matrix alone rules on layers. Bullet keeps the raw pointer to the filter.
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // One row per layer, one bit per other layer: at first all layers collide.
  matrix.fill(0xFFFFFFFFu);
  slots.emplace_back();  // id 0 is kNoBody
  generations.push_back(0);
  probeShape = std::make_unique<btSphereShape>(1.0f);
  probe = std::make_unique<btCollisionObject>();
  probe->setCollisionShape(probeShape.get());
  current.reserve(64);
  previous.reserve(64);
  triggerEvents.reserve(32);
  contactEvents.reserve(64);
}

// Bullet holds raw pointers to the rigid bodies, so they leave its world while they still exist.
World::Impl::~Impl() {
  for (Body* b : live) {
    if (b->inWorld) world->removeRigidBody(b->rb.get());
    b->inWorld = false;
  }
}

void World::Impl::addToWorld(Body& body) {
  if (body.inWorld) return;
  // Counts entries and exits alike, so a readd raises the version by two.
  ++bodiesVersion;
  world->addRigidBody(body.rb.get(), 1, -1);
  body.inWorld = true;
}

void World::Impl::removeFromWorld(Body& body) {
  if (!body.inWorld) return;
  ++bodiesVersion;
  world->removeRigidBody(body.rb.get());
  body.inWorld = false;
}

// Keeps the dynamic list sorted by id and in step with the motion type. The flag on the body makes
// repeated calls harmless and assures the erase below that the body is in the list. `gone` takes
// out a body that is about to be destroyed, whatever its type.
void World::Impl::listDynamic(Body& body, bool gone) {
  const bool wanted = !gone && body.motion == MotionType::Dynamic;
  if (wanted == body.listedDynamic) return;
  body.listedDynamic = wanted;
  auto byId = [](const Body* a, const Body* b) { return a->id < b->id; };
  if (wanted)
    dynamic.insert(std::upper_bound(dynamic.begin(), dynamic.end(), &body, byId), &body);
  else
    dynamic.erase(std::lower_bound(dynamic.begin(), dynamic.end(), &body, byId));
}

void World::Impl::readd(Body& body) {
  // A disabled body stays out; it meets the current layers when it is enabled.
  if (!body.inWorld) return;
  removeFromWorld(body);
  addToWorld(body);
}

void World::Impl::owePairsOf(BodyId id) {
  auto involved = [id](const PairRecord& p) { return p.a == id || p.b == id; };
  for (const auto& p : previous)
    if (involved(p)) owedExits.push_back(p);
  // Moved, not copied: a body that is disabled and then removed owes each exit once, as the second
  // call finds no pairs left.
  previous.erase(std::remove_if(previous.begin(), previous.end(), involved), previous.end());
}

void World::Impl::refreshPairsOf(Body& body) {
  if (!body.inWorld) return;
  btRigidBody* rb = body.rb.get();
  // Wake what rests on or against the body, so it falls or follows once the body has gone.
  for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    // The body may be on either side of a manifold; this stays null when it is on neither.
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == rb) other = m->getBody1();
    else if (m->getBody1() == rb) other = m->getBody0();
    if (other) const_cast<btCollisionObject*>(other)->activate(true);
  }
  // Drops the cached contacts of these pairs, which belong to the place the body was in before.
  broadphase->getOverlappingPairCache()->cleanProxyFromPairs(rb->getBroadphaseHandle(), dispatcher.get());
  // Needed because the world does not refresh all bounds by itself: a resting or static body would
  // keep its old ones.
  world->updateSingleAabb(rb);
}

// Hands out the lowest free slot first, so with 7 and 3 free, 3 goes first and the same calls give
// the same ids on every run. The caller must fill the slot, since nothing returns an unused one to
// the heap.
BodyId World::Impl::takeId() {
  std::uint32_t slot;
  if (!freeSlots.empty()) {
    std::pop_heap(freeSlots.begin(), freeSlots.end(), std::greater<>());
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = std::uint32_t(slots.size());
    // A slot number that needs more than kSlotBits would spill into the generation part of the id.
    if (slot >> kSlotBits) return kNoBody;
    slots.emplace_back();
    generations.push_back(0);
  }
  return (BodyId(generations[slot]) << kSlotBits) | slot;
}

// A body removed when `steps` is 10 survives the start of the next step (10 < 10 is false), has
// its exits reported once `steps` is 11, and frees its slot when the step after that begins.
// PhysicsSystem::forgetReported uses the same comparison right after dispatch, so its record is
// cleared before the slot can be reused.
void World::Impl::freeRetired() {
  if (retired.empty()) return;
  // A body removed before step k has its exits in step k's report, which its reader has finished
  // with once step k + 1 begins.
  auto done = [this](const Retired& r) { return r.removedAt < steps; };
  for (const Retired& r : retired) {
    if (!done(r)) continue;
    // The next body in this slot gets a different id, so a stale id does not match it. The count
    // wraps at the width left above the slot bits.
    generations[r.slot] = std::uint16_t((generations[r.slot] + 1) & ((1u << (32 - kSlotBits)) - 1u));
    freeSlots.push_back(r.slot);
    std::push_heap(freeSlots.begin(), freeSlots.end(), std::greater<>());
  }
  std::erase_if(retired, done);
}

// --- World ----------------------------------------------------------------------------------

World::World() : m_impl(std::make_unique<Impl>()) {}
World::~World() = default;

std::uint64_t World::stepCount() const { return m_impl->steps; }

void World::setGravity(const glm::vec3& gravity) {
  if (!finite(gravity)) return;
  Impl& w = *m_impl;
  w.gravity = gravity;
  w.world->setGravity(toBt(gravity));
  // The live list also holds disabled bodies, which Bullet's world does not reach, and gravityOf
  // may give a body its own value.
  for (Body* b : w.live) {
    b->rb->setGravity(w.gravityOf(*b));
    // A sleeping body would otherwise stay at rest under the old gravity.
    if (b->motion == MotionType::Dynamic) b->rb->activate(true);
  }
}

glm::vec3 World::gravity() const { return m_impl->gravity; }

void World::step(float dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  Impl& w = *m_impl;
  w.freeRetired();
  // Any number of layer changes since the last step costs one pass over the bodies.
  if (w.matrixDirty) {
    for (Body* b : w.live) w.readd(*b);
    w.matrixDirty = false;
  }
  // Only the bodies that asked for it are visited: the walks below stay as long as the moves and
  // the dynamic bodies, however much static scenery a level has.
  for (BodyId id : w.moves) {
    Body* b = w.find(id);
    if (!b || !b->pendingMove) continue;  // removed, teleported or made dynamic since
    // Bullet derives the carry velocity from the last pose to this one at the start of the step.
    b->pendingMove = false;
    b->rb->setWorldTransform(b->moveTarget);
    // Bullet does not step a body outside its world, so its last pose is moved along; otherwise
    // the whole gap would count as one step's motion once it is enabled.
    if (!b->inWorld) b->rb->setInterpolationWorldTransform(b->moveTarget);
  }
  w.moves.clear();
  for (Body* b : w.dynamic) {
    btRigidBody& rb = *b->rb;
    if (!b->inWorld || !rb.isActive()) continue;
    // Dividing keeps the direction however strong the drag: with drag 100 and a step of 0.02 s the
    // velocity falls to a third, where 1 - drag * dt would reverse it.
    if (b->linearDrag > 0.0f) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b->linearDrag * dt)));
    if (b->angularDrag > 0.0f) rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b->angularDrag * dt)));
  }
  // Zero substeps makes Bullet take exactly one step of dt, with no time carried over and no
  // interpolation.
  w.world->stepSimulation(dt, 0, dt);
  // Counted before the events are read, so a body removed by a hook carries this step's number and
  // its exits belong to the next report.
  ++w.steps;
  w.collectPairs();
  w.buildEvents();
}

// Bad numbers are replaced by usable ones; kNoBody comes back only when the shapes cannot be built
// or the slots have run out. Until it is stored the body belongs to the local pointer, so an early
// return leaves nothing behind.
BodyId World::createBody(const BodyDesc& desc) {
  Impl& w = *m_impl;
  auto body = std::make_unique<Body>();
  body->motion = desc.motion;
  body->mass = desc.mass;
  if (desc.motion == MotionType::Dynamic && !(desc.mass > 0.0f && std::isfinite(desc.mass))) {
    log::warn("physics: a dynamic body needs a mass above 0 kg, 1 kg used");
    body->mass = 1.0f;
  } else if (!(desc.mass > 0.0f && std::isfinite(desc.mass))) {
    // No warning here, as the mass does not matter yet, but it must be valid in case setMotionType
    // makes the body dynamic later.
    body->mass = 1.0f;
  }
  body->layer = desc.layer;
  if (desc.layer < 0 || desc.layer >= kLayerCount) {
    log::warn("physics: layer out of range 0..31, layer 0 used");
    body->layer = 0;
  }
  body->com = finite(desc.centreOfMass) ? desc.centreOfMass : glm::vec3(0.0f);
  body->trigger = desc.trigger;
  body->enabled = desc.enabled;
  body->canSleep = desc.canSleep;
  body->useGravity = desc.useGravity;
  body->user = desc.user;
  body->linearDrag = std::isfinite(desc.linearDrag) ? std::max(0.0f, desc.linearDrag) : 0.0f;
  body->angularDrag = std::isfinite(desc.angularDrag) ? std::max(0.0f, desc.angularDrag) : 0.0f;
  // Comes before takeId, so a failed build does not use up a slot.
  if (!w.buildShapes(*body, desc.shapes)) return kNoBody;

  // The zero mass and inertia are placeholders until applyMassAndFlags runs. There is no motion
  // state: poses are read from and written to the body's transform directly.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body->root, btVector3(0, 0, 0));
  info.m_friction = std::isfinite(desc.friction) ? std::max(0.0f, desc.friction) : 0.6f;
  info.m_restitution = std::isfinite(desc.restitution) ? std::max(0.0f, desc.restitution) : 0.0f;
  body->id = w.takeId();
  if (body->id == kNoBody) {
    log::warn("physics: too many bodies at once");
    return kNoBody;
  }
  body->rb = std::make_unique<btRigidBody>(info);
  // The Body keeps its address when its owner moves into the slot table, so this pointer and those
  // in the lists stay valid.
  body->rb->setUserPointer(body.get());
  body->rb->setUserIndex(int(slotOf(body->id)));
  glm::vec3 pos = finite(desc.position) ? desc.position : glm::vec3(0.0f);
  btTransform t = w.originToBullet(*body, pos, desc.rotation);
  body->rb->setWorldTransform(t);
  w.applyMassAndFlags(*body);
  w.clearMotion(*body);
  // Comes after the mass and flags, because Bullet sorts static bodies from moving ones as they
  // are added. A disabled body still gets an id and counts as live.
  if (body->enabled) w.addToWorld(*body);

  Body* raw = body.get();
  w.slots[slotOf(raw->id)] = std::move(body);
  // Kept in ascending ids, so walks and reports come in the same order on every run.
  w.live.insert(std::upper_bound(w.live.begin(), w.live.end(), raw,
                                 [](const Body* a, const Body* b) { return a->id < b->id; }),
                raw);
  w.listDynamic(*raw);
  return raw->id;
}

void World::removeBody(BodyId id) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b) return;
  // The pairs must be taken over before the body goes, or those touching it would get no exit from
  // here.
  w.owePairsOf(id);
  w.removeFromWorld(*b);
  w.listDynamic(*b, true);
  w.live.erase(std::find(w.live.begin(), w.live.end(), b));
  // Destroys the rigid body, which has to be out of Bullet's world by now. The slot is not free
  // yet: freeRetired releases it.
  w.slots[slotOf(id)].reset();
  w.retired.push_back({slotOf(id), w.steps});
}

bool World::exists(BodyId id) const { return m_impl->find(id) != nullptr; }
std::size_t World::bodyCount() const { return m_impl->live.size(); }
std::uint64_t World::bodiesVersion() const { return m_impl->bodiesVersion; }
// Leaves out the placeholder slot 0 but counts retired slots: after ten bodies are made and two
// removed this stays 10 until freeRetired runs, while bodyCount is already 8.
std::size_t World::slotCount() const { return m_impl->slots.size() - 1 - m_impl->freeSlots.size(); }

// A copy in ascending ids, so the caller may remove bodies while walking it.
std::vector<BodyId> World::bodies() const {
  std::vector<BodyId> ids;
  ids.reserve(m_impl->live.size());
  for (const Body* b : m_impl->live) ids.push_back(b->id);
  return ids;
}

// Swaps the shapes while the body is out of the world and puts it back even if buildShapes fails;
// the caller learns of that from the result.
bool World::Impl::rebuild(Body& b, const std::vector<Shape>& shapes, const glm::vec3& pos,
                          const glm::quat& rot) {
  btVector3 lin = b.rb->getLinearVelocity();
  btVector3 ang = b.rb->getAngularVelocity();
  bool wasIn = b.inWorld;
  removeFromWorld(b);
  bool ok = buildShapes(b, shapes);
  b.rb->setCollisionShape(b.root);
  applyMassAndFlags(b);
  btTransform t = originToBullet(b, pos, rot);
  b.rb->setWorldTransform(t);
  // Both transforms are set so that the change does not look like movement to Bullet.
  b.rb->setInterpolationWorldTransform(t);
  if (b.motion == MotionType::Dynamic) {
    b.rb->setLinearVelocity(lin);
    b.rb->setAngularVelocity(ang);
  }
  if (wasIn) addToWorld(b);
  return ok;
}

bool World::setShapes(BodyId id, const std::vector<Shape>& shapes) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b) return false;
  // The origin keeps its pose; the Bullet transform is that of the centre of mass.
  glm::vec3 pos;
  glm::quat rot;
  w.bulletToOrigin(*b, b->rb->getWorldTransform(), pos, rot);
  return w.rebuild(*b, shapes, pos, rot);
}

std::uint64_t World::user(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->user : 0;
}

void World::setUser(BodyId id, std::uint64_t user) {
  if (Body* b = m_impl->find(id)) b->user = user;
}

// An unknown id reads as Static; ask exists() where the difference matters.
MotionType World::motionType(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->motion : MotionType::Static;
}

bool World::setMotionType(BodyId id, MotionType motion) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b) return false;
  if (b->motion == motion) return true;
  if (motion == MotionType::Dynamic && b->hasMesh) {
    log::warn("physics: a body with a mesh collider cannot become dynamic");
    return false;
  }
  glm::vec3 pos;
  glm::quat rot;
  w.bulletToOrigin(*b, b->rb->getWorldTransform(), pos, rot);
  bool wasIn = b->inWorld;
  w.removeFromWorld(*b);
  b->motion = motion;
  // A move queued for the old type must not be applied; step() skips its entry once the flag is
  // off.
  b->pendingMove = false;
  w.listDynamic(*b);
  w.applyMassAndFlags(*b);
  w.clearMotion(*b);
  if (wasIn) w.addToWorld(*b);
  return true;
}

bool World::isKinematic(BodyId id) const { return motionType(id) == MotionType::Kinematic; }

// Switches between dynamic and kinematic and leaves static bodies alone. A body with a mesh stays
// kinematic, since setMotionType refuses to make it dynamic.
void World::setKinematic(BodyId id, bool kinematic) {
  const Body* b = m_impl->find(id);
  if (!b) return;
  if (kinematic && b->motion == MotionType::Dynamic) setMotionType(id, MotionType::Kinematic);
  if (!kinematic && b->motion == MotionType::Kinematic) setMotionType(id, MotionType::Dynamic);
}

bool World::isTrigger(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b && b->trigger;
}

void World::setTrigger(BodyId id, bool trigger) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || b->trigger == trigger) return;
  bool wasIn = b->inWorld;
  // Taken out and put back because the filter treats triggers differently: two kinematic bodies
  // pair up only if one of them is a trigger.
  w.removeFromWorld(*b);
  b->trigger = trigger;
  int flags = b->rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // The flag keeps contacts being detected but stops them from pushing.
  b->rb->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
  if (wasIn) w.addToWorld(*b);
}

bool World::isEnabled(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b && b->enabled;
}

// A disabled body keeps its id, shapes and settings and merely leaves the simulation; those it
// touched are owed their exits.
void World::setEnabled(BodyId id, bool enabled) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  if (enabled) {
    w.addToWorld(*b);
    if (b->motion == MotionType::Dynamic) b->rb->activate(true);
  } else {
    w.owePairsOf(id);
    w.removeFromWorld(*b);
  }
}

int World::layer(BodyId id) const {
  const Body* b = m_impl->find(id);
  return b ? b->layer : 0;
}

void World::setLayer(BodyId id, int layer) {
  Impl& w = *m_impl;
  Body* b = w.find(id);
  if (!b || layer < 0 || layer >= kLayerCount || b->layer == layer) return;
  b->layer = layer;
  // Pairs found under the old layer stay cached in the broadphase until the body is added afresh.
  w.readd(*b);
}

void World::setLayersCollide(int layerA, int layerB, bool collide) {
  Impl& w = *m_impl;
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return;
  if (w.collide(layerA, layerB) == collide) return;
  // Both rows are written because collide() must answer the same in either order: switching off 3
  // and 5 clears bit 5 of row 3 and bit 3 of row 5.
  auto set = [&](int row, int column) {
    if (collide) w.matrix[std::size_t(row)] |= (1u << column);
    else w.matrix[std::size_t(row)] &= ~(1u << column);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // The broadphase only re-tests pairs it is shown again; every body is re-added before the next step.
  w.matrixDirty = true;
}

bool World::layersCollide(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
  return m_impl->collide(layerA, layerB);
}

}  // namespace bd::phys
