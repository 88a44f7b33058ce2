// SPDX-License-Identifier: Apache-2.0
#include "track/small_behaviours.h"

namespace bd {

// Adds the small prop, sky, bus and UI behaviours to the shared registry, each under a string
// equal to its class name, down to the spelling of RotaionDebug.
void registerSmallBehaviourTypes() {
  Registry& r = Registry::get();
  r.add<Rotation>("Rotation");
  r.add<Rotation2>("Rotation2");
  r.add<Rotation3>("Rotation3");
  r.add<Rotation4>("Rotation4");
  r.add<RotaionDebug>("RotaionDebug");
  r.add<Demo>("Demo");
  r.add<Follow>("Follow");
  r.add<SCS>("SCS");
  r.add<GlowBrakeLight>("GlowBrakeLight");
  r.add<CopyActive>("CopyActive");
  r.add<Test>("Test");
  r.add<GrabPass>("GrabPass");
  r.add<CountDown>("CountDown");
}

}  // namespace bd
