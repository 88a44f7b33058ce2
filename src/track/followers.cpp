// SPDX-License-Identifier: Apache-2.0
// Objects that travel with another: Follow (chosen axes, a jump or a smooth glide, frozen at the
// level's end if asked) and SCS (a sky dome that moves with its transform and drifts round).
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "progress/data_storage.h"
#include "track/player.h"
#include "track/small_behaviours.h"

namespace bd {

void Follow::onFirstActive() {
  if (Target) return;
  if (SceneObject* bus = track::playerBus()) Target = &bus->transform();
}

void Follow::onFrame() {
  if (ForceStop && DataStorage::level_complete) return;
  Transform* t = Target.get();
  if (!t) return;
  const Vec3 own = transform().position();
  const Vec3 to = t->position() + Offset;
  destination = {FollowX ? to.x : own.x, FollowY ? to.y : own.y, FollowZ ? to.z : own.z};
  if (!Smooth) {
    transform().setPosition(destination);
    return;
  }
  transform().setPosition(own + (destination - own) * clamp01(Time::deltaTime() * Smoothspeed));
}

void SCS::onFrame() {
  Transform* p = Player.get();
  if (!p) return;
  transform().setPosition(p->position());
  transform().rotateLocal({0.0f, CloudsSpeed * Time::deltaTime(), 0.0f});
}

void Follow::describe(TypeBuilder<Follow>& t) {
  t.field("Target", &Follow::Target)
      .field("Offset", &Follow::Offset)
      .field("FollowX", &Follow::FollowX)
      .field("FollowY", &Follow::FollowY)
      .field("FollowZ", &Follow::FollowZ)
      .field("Smooth", &Follow::Smooth)
      .field("ForceStop", &Follow::ForceStop)
      .field("Smoothspeed", &Follow::Smoothspeed)
      .field("destination", &Follow::destination);
}

void SCS::describe(TypeBuilder<SCS>& t) { t.field("Player", &SCS::Player).field("CloudsSpeed", &SCS::CloudsSpeed); }

}  // namespace bd
