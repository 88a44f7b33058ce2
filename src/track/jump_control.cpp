// SPDX-License-Identifier: Apache-2.0
#include "track/jump_control.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics_components.h"
#include "track/player.h"

#include <algorithm>

namespace bd {

// ---- jump ramp ------------------------------------------------------------------------------------

void JumpControl::onCreate() {
  canfollow = false;
  VehicleCamera* cam = VehicleCamera::find();
  // Without a camera FC is left empty. The later steps check for that, so the bus still flies and
  // only the camera moves are skipped.
  FC = cam ? cam->fixedCamera : Ref<Transform>();
  if (!FC) log::warn("JumpControl: the scene has no fixed camera for the jump view");
}

void JumpControl::onTriggerEnter(Collider& other) {
  if (!track::isPlayer(other)) return;
  // The limit itself is fast enough: with minSpeed 40, a bus at 39 km/h is ignored and one at
  // exactly 40 starts the jump view.
  if (track::playerSpeed() < minSpeed) return;
  canfollow = true;
  if (Transform* fc = FC.get())
    if (Transform* pos = FixedCamPos.get()) fc->setPosition(pos->position());  // its rotation stays
  t = 0.0f;
  if (LevelControl* level = track::level()) level->JumpAction(true);
}

void JumpControl::onTriggerExit(Collider& other) {
  if (!track::isPlayer(other)) return;
  // Speed is measured afresh at the end of the ramp, so having been fast enough on entry does not
  // by itself launch the bus.
  if (track::playerSpeed() < minSpeed) return;
  SceneObject* bus = track::playerBus();
  ParabolicPathFollower* arc = Parabola.get();
  if (!bus || !arc) return;
  // The arc's first point must be moved before Follow starts, so that the flight begins where the
  // bus really is instead of at the spot placed in the scene.
  if (Transform* start = JumpStartpos.get()) start->setPosition(bus->transform().position());
  arc->target = &bus->transform();
  arc->Follow();  // from here the follower moves the bus along the arcs
}

void JumpControl::onFrame() {
  if (!canfollow) return;
  LevelControl* level = track::level();
  Transform* fc = FC.get();
  Transform* goal = LandingPos.get();
  // The camera waits at its take-off place while the level reports a jump, and glides only once
  // that is over.
  if (!level || level->isJumping() || !fc || !goal) return;
  // t is set anew each frame, not added up, so the camera covers a share of the distance that
  // remains and slows as it nears the goal. A 0.02 s frame gives 0.04: from 10 m away it moves 0.4
  // m, then 0.384 m. The clamp keeps a frame longer than half a second from overshooting.
  t = Time::deltaTime() * 2.0f;
  const float f = std::clamp(t, 0.0f, 1.0f);
  fc->setPosition(glm::mix(fc->position(), goal->position(), f));
  // Each angle on its own, without wrapping: 350° to 10° turns back through 180°.
  const Vec3 from = fc->eulerAngles();
  const Vec3 to = goal->eulerAngles();
  fc->setEulerAngles(from + (to - from) * f);
}

void JumpControl::describe(TypeBuilder<JumpControl>& t) {
  t.field("JumpStartpos", &JumpControl::JumpStartpos)
      .field("Parabola", &JumpControl::Parabola)
      .field("minSpeed", &JumpControl::minSpeed)
      .field("FixedCamPos", &JumpControl::FixedCamPos)
      .field("LandingPos", &JumpControl::LandingPos)
      .field("t", &JumpControl::t)
      .field("canfollow", &JumpControl::canfollow)
      .field("FC", &JumpControl::FC);
}

// ---- moving platform ------------------------------------------------------------------------------

void movingRamp::onCreate() {
  // The parent is noted before any ride, because onTriggerEnter replaces it with the platform and
  // onTriggerExit needs it to put the bus back.
  if (SceneObject* bus = track::playerBus()) OP = bus->transform().parent();
  if (KeyframeAnimation* a = anim.get()) a->setEnabled(false);  // stands still until the bus drives on
}

void movingRamp::onTriggerEnter(Collider& other) {
  if (!track::isPlayer(other)) return;
  // As a child of the platform the bus is carried along by its movement; `true` keeps its place in
  // the world at the change of parent.
  if (SceneObject* bus = track::playerBus()) bus->transform().setParent(&transform(), true);
  // Nothing switches the animation off again here, so the platform goes on moving after the bus
  // has left.
  if (KeyframeAnimation* a = anim.get()) a->setEnabled(true);
}

void movingRamp::onTriggerExit(Collider& other) {
  if (!track::isPlayer(other)) return;
  SceneObject* bus = track::playerBus();
  if (!bus) return;
  // OP is empty for a bus that had no parent, which then goes back to having none; the log line
  // below is skipped in that case.
  bus->transform().setParent(OP.get(), true);
  if (SceneObject* parent = bus->parent()) log::info("Parent Set " + parent->name());
}

void movingRamp::describe(TypeBuilder<movingRamp>& t) {
  t.field("OP", &movingRamp::OP).field("anim", &movingRamp::anim);
}

}  // namespace bd
