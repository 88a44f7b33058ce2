#pragma once
// SPDX-License-Identifier: Apache-2.0
// Brake zones: an invisible stretch of track in which, with the player's auto-braking option on, a
// bus above half its maximum speed is marked as braking (DataStorage::InBrakezone) until it is
// below a third of it or leaves the zone. The vehicle controller holds a marked bus back.
#include "platform/core/registry.h"
#include "platform/vehicle/controller/vehicle_controller.h"

namespace bd {

class BrakeZone : public Behaviour {
 public:
  Ref<VehicleController> car;  // the controller of the bus in play, taken at creation

  // The brake flag after a step inside the zone at `speed` with maximum `maxSpeed` (same unit):
  // set above a half, cleared below a third, unchanged in between.
  static bool brakeFlag(float speed, float maxSpeed, bool current);

  void onCreate() override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  static void describe(TypeBuilder<BrakeZone>& t);
};

}  // namespace bd
