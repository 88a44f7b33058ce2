#pragma once
// The bus in play as the track objects reach it: MainScript's Player and its vehicle controller.
#include "level/main_script.h"
#include "platform/core/scene_object.h"

namespace bd::track {

inline SceneObject* playerBus() {
  MainScript* ms = MainScript::Instance();
  return ms ? ms->Player.get() : nullptr;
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
