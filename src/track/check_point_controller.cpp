// SPDX-License-Identifier: Apache-2.0
#include "track/check_point_controller.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/physics/components/physics_components.h"
#include "progress/data_storage.h"
#include "remote/xpromotion.h"
#include "track/player.h"

namespace bd {

namespace {

SceneObject* firstChild(SceneObject& o) { return o.children().empty() ? nullptr : o.children().front().get(); }

// A fall caught, by the fail zone or by the ground beside the track: ignored after completion and
// while a second chance is pending.
void catchFall(Collider& other) {
  if (!track::isPlayer(other)) return;
  if (DataStorage::level_complete || DataStorage::Level_Fail) return;
  if (LevelControl* level = track::level()) level->ReSpawnByVideo();
}

void setColliderEnabled(SceneObject& o, bool enabled) {
  if (Collider* c = o.getBehaviour<Collider>()) c->setEnabled(enabled);
}

}  // namespace

// ---- checkpoint -----------------------------------------------------------------------------------

void CheckPointController::onTriggerEnter(Collider& other) {
  if (!track::isPlayer(other)) return;
  // The level's flags are not tested: a checkpoint reached at any time still records itself.
  if (SceneObject* next = NextCheckPoint.get()) {
    next->setActive(true);
    setColliderEnabled(*next, true);
    if (SceneObject* marker = firstChild(*next)) marker->setActive(true);
  }
  setColliderEnabled(object(), false);  // never fires again in this level
  if (SceneObject* marker = firstChild(object())) marker->setActive(false);
  if (LevelControl* level = track::level()) level->SetRespawnPoint(transform());
}

void CheckPointController::describe(TypeBuilder<CheckPointController>& t) {
  t.field("NextCheckPoint", &CheckPointController::NextCheckPoint);
}

// ---- finish line ----------------------------------------------------------------------------------

void FinishTrigger::onTriggerEnter(Collider& other) {
  if (!track::isPlayer(other)) return;
  if (DataStorage::level_complete) return;  // completed by another route already
  invokeByName("waitForXpromo", Delay);
  invokeByName("Wait", Delay * 0.5f);
  // Hidden at once: the delayed calls still run, and the line cannot be crossed twice.
  object().setActive(false);
}

void FinishTrigger::Wait() { OnHittingFinishTrigger.run(); }

void FinishTrigger::waitForXpromo() {
  XPromotion* promo = XPromotion::instance.registeredOrFound(true);
  if (!promo) {
    log::warn("FinishTrigger: no cross-promotion panel to end the level with");
    return;
  }
  promo->showPanel();  // completes the level when the panel closes, or at once without a campaign
}

void FinishTrigger::describe(TypeBuilder<FinishTrigger>& t) {
  t.field("Delay", &FinishTrigger::Delay)
      .field("OnHittingFinishTrigger", &FinishTrigger::OnHittingFinishTrigger)
      .op("Wait", &FinishTrigger::Wait)
      .op("waitForXpromo", &FinishTrigger::waitForXpromo);
}

// ---- fail zone ------------------------------------------------------------------------------------

void FailControll::onFrame() {
  LevelControl* level = track::level();
  if (!level) return;
  const Vec3 p = level->lastGroundPoint();
  transform().setPosition({p.x, p.y - YOffset, p.z});
}

void FailControll::onTriggerEnter(Collider& other) { catchFall(other); }

void FailControll::describe(TypeBuilder<FailControll>& t) { t.field("YOffset", &FailControll::YOffset); }

void FailCatch::onTriggerEnter(Collider& other) { catchFall(other); }

void FailCatch::describe(TypeBuilder<FailCatch>&) {}

// ---- general trigger ------------------------------------------------------------------------------

void TriggerControll::onTriggerEnter(Collider& other) {
  if (!other.object().compareTag(targetTag)) return;
  if (!keepColliderAfterTrigger)
    if (Collider* c = object().getBehaviourInChildren<Collider>()) c->setEnabled(false);
  OnTrigger.run();
}

void TriggerControll::describe(TypeBuilder<TriggerControll>& t) {
  t.field("targetTag", &TriggerControll::targetTag)
      .field("OnTrigger", &TriggerControll::OnTrigger)
      .field("keepColliderAfterTrigger", &TriggerControll::keepColliderAfterTrigger);
}

}  // namespace bd
