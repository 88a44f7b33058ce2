// SPDX-License-Identifier: Apache-2.0
#include "track/brake_zone.h"

#include "platform/render/model/render_model.h"
#include "progress/data_storage.h"
#include "track/player.h"

namespace bd {

// The gap between the limits stops the flag flickering. With a maximum of 90 it sets above 45 and
// clears below 30; at 40 a braking bus keeps braking and an unmarked one stays unmarked.
bool BrakeZone::brakeFlag(float speed, float maxSpeed, bool current) {
  if (speed > maxSpeed * 0.5f) return true;
  if (speed < maxSpeed / 3.0f) return false;
  return current;
}

void BrakeZone::onCreate() {
  // Only the drawing is switched off; the object stays active for its trigger.
  if (MeshRenderer* mesh = object().getBehaviour<MeshRenderer>()) mesh->setEnabled(false);
  car = track::playerVehicle();
}

void BrakeZone::onTriggerStay(Collider& other) {
  if (!DataStorage::AutoBraking || !track::isPlayer(other)) return;
  VehicleController* v = car.get();
  if (!v) return;
  // The previous flag is passed back in, which is what carries it through the middle range.
  DataStorage::InBrakezone = brakeFlag(v->speed(), v->maxSpeed(), DataStorage::InBrakezone);
}

void BrakeZone::onTriggerExit(Collider& other) {
  // With the option off, leaving keeps the flag as it was.
  if (DataStorage::AutoBraking && track::isPlayer(other)) DataStorage::InBrakezone = false;
}

void BrakeZone::describe(TypeBuilder<BrakeZone>& t) { t.field("car", &BrakeZone::car); }

}  // namespace bd
