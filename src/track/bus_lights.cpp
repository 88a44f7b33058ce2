// SPDX-License-Identifier: Apache-2.0
// GlowBrakeLight: the brake lights' material glows (its emission keyword is on) while the bus's
// brake or handbrake is pressed at least half-way. The bus is the one on the same object, or the
// bus in play when the object carries none.
#include "platform/core/scene_object.h"
#include "track/player.h"
#include "track/small_behaviours.h"

namespace bd {

namespace {
constexpr const char* kGlow = "_EMISSION";
}

void GlowBrakeLight::onFirstActive() {
  Vehicle = object().getBehaviour<VehicleController>();
  // Away from a bus (the gameplay scene's one glow for whichever bus was chosen): the bus in play.
  if (!Vehicle) Vehicle = track::playerVehicle();
}

void GlowBrakeLight::onFrame() {
  Material* lights = BrakeLightMat.get();
  VehicleController* bus = Vehicle.get();
  if (!lights || !bus) return;
  if (bus->handbrakeInput() >= kBrakeGlow || bus->brakeInput() >= kBrakeGlow)
    lights->enableKeyword(kGlow);
  else
    lights->disableKeyword(kGlow);
}

void GlowBrakeLight::describe(TypeBuilder<GlowBrakeLight>& t) {
  t.field("BrakeLightMat", &GlowBrakeLight::BrakeLightMat).field("Vehicle", &GlowBrakeLight::Vehicle);
}

}  // namespace bd
