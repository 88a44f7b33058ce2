#pragma once
// SPDX-License-Identifier: Apache-2.0
// The level and the bus in play as the track objects reach them: the level controller through
// LevelControl, the bus it names and that bus's vehicle controller.
#include "platform/core/scene_object.h"
#include "platform/physics/components/physics_components.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/level_control.h"

namespace bd::track {

// The level being played, or null.
inline LevelControl* level() { return LevelControl::current(); }

inline SceneObject* playerBus() {
  LevelControl* l = level();
  return l ? l->playerBus() : nullptr;
}

inline VehicleController* playerVehicle() {
  SceneObject* bus = playerBus();
  return bus ? bus->getBehaviour<VehicleController>() : nullptr;
}

// The bus's speed in the controller's unit (km/h); 0 without a bus.
inline float playerSpeed() {
  VehicleController* v = playerVehicle();
  return v ? v->speed() : 0.0f;
}

// The tag every track object recognises the bus by.
inline bool isPlayer(const Collider& c) { return c.object().compareTag("Player"); }

}  // namespace bd::track
