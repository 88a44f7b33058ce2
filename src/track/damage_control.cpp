// SPDX-License-Identifier: Apache-2.0
#include "track/damage_control.h"

#include "platform/core/time.h"
#include "platform/physics/components/physics_components.h"
#include "progress/data_storage.h"
#include "track/player.h"
#include "track/track.h"

namespace bd {

namespace {

// Props knocked loose by the bus, kg and drag.
constexpr float kPropMass = 10.0f;
constexpr float kPropDrag = 0.1f;
// Boards set loose by a blast, kg and drag.
constexpr float kBoardMass = 5.0f;
constexpr float kBoardDrag = 0.05f;
// Seconds of game time: the crash's first beat, then the fire before the wreck goes.
constexpr float kCrashStart = 0.05f;
constexpr float kCrashBurn = 1.0f;

}  // namespace

// ---- damage ---------------------------------------------------------------------------------------

float DamageControl::hitCost(float speed) { return speed > kMinSpeed ? speed / kSpeedPerPoint : 0.0f; }

void DamageControl::onCollisionStay(Contact&) {
  // Any collider touching this object counts; what hits is always the bus's speed.
  if (!flag || DataStorage::level_complete || DataStorage::Level_Fail) return;
  const float cost = hitCost(track::playerSpeed());
  if (!(cost > 0.0f)) return;
  LevelControl* level = track::level();
  if (!level) return;
  flag = false;
  t = kCooldown;
  level->LoseHealth(cost);
}

void DamageControl::onFrame() {
  if (t < 0.0f) return;
  t -= Time::deltaTime();  // stands still while the game is paused
  if (t <= 0.0f) flag = true;
}

void DamageControl::describe(TypeBuilder<DamageControl>& t) {
  t.field("flag", &DamageControl::flag).field("t", &DamageControl::t);
}

// ---- crash ----------------------------------------------------------------------------------------

void CrashController::Crash() { startRoutine(waitGameOver()); }

Routine CrashController::waitGameOver() {
  co_await waitSeconds(kCrashStart);
  // The loose part keeps its place in the world and outlives the wreck.
  if (Transform* part = body.get()) part->setParent(nullptr, true);
  SceneObject* effects = fire.get();
  if (!effects) co_return;
  std::vector<Ref<SceneObject>> flames;
  for (const auto& c : effects->children()) flames.emplace_back(c.get());
  for (const Ref<SceneObject>& f : flames)
    if (SceneObject* o = f.get()) o->setActive(true);
  co_await waitSeconds(kCrashBurn);
  if (shouldDestroyObject) SceneObject::destroy(&object());
}

void CrashController::describe(TypeBuilder<CrashController>& t) {
  t.field("body", &CrashController::body)
      .field("fire", &CrashController::fire)
      .field("shouldDestroyObject", &CrashController::shouldDestroyObject)
      .op("Crash", &CrashController::Crash);
}

// ---- effect removal -------------------------------------------------------------------------------

void DestroyEffect::onCreate() { startRoutine(removeLater()); }

Routine DestroyEffect::removeLater() {
  co_await waitSeconds(kLifetime);
  SceneObject::destroy(&object());
}

void DestroyEffect::onFrame() {
  if (TrackKeys::effectKeyDown()) SceneObject::destroy(&object());
}

void DestroyEffect::describe(TypeBuilder<DestroyEffect>&) {}

// ---- loose prop -----------------------------------------------------------------------------------

void RbTrigger::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag(TargetTag)) return;
  if (object().getBehaviour<Rigidbody>()) return;  // loose already, or physical by design
  Rigidbody* rb = object().addBehaviour<Rigidbody>();
  rb->setKinematic(false);
  rb->setMass(kPropMass);
  rb->setDrag(kPropDrag);
}

void RbTrigger::describe(TypeBuilder<RbTrigger>& t) { t.field("TargetTag", &RbTrigger::TargetTag); }

// ---- blast ----------------------------------------------------------------------------------------

void ApplyForce::Action() {
  const Vec3 centre = transform().position();
  std::vector<Ref<Collider>> hits;
  for (Collider* c : PhysicsSystem::get().overlapSphere(centre, radius)) hits.emplace_back(c);
  for (const Ref<Collider>& h : hits) {
    Collider* c = h.get();
    if (!c || !c->object().compareTag("Board")) continue;
    SceneObject& board = c->object();
    if (board.getBehaviour<Rigidbody>()) continue;  // set loose before: not pushed again
    Rigidbody* rb = board.addBehaviour<Rigidbody>();
    rb->setMass(kBoardMass);
    rb->setDrag(kBoardDrag);
    rb->setKinematic(false);
    rb->AddExplosionForce(power, centre, radius, kUpwardsModifier);
  }
  OnAction.run();
}

void ApplyForce::describe(TypeBuilder<ApplyForce>& t) {
  t.field("radius", &ApplyForce::radius)
      .field("power", &ApplyForce::power)
      .field("OnAction", &ApplyForce::OnAction)
      .op("Action", &ApplyForce::Action);
}

}  // namespace bd
