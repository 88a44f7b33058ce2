// SPDX-License-Identifier: Apache-2.0
#include "platform/core/time.h"

#include "platform/core/runtime.h"

namespace bd {

// Time keeps no state of its own and reads the shared Runtime; unscaledTime and
// realtimeSinceStartup return the same clock, and fixedDeltaTime is a constant that setTimeScale
// does not alter.
float Time::deltaTime() { return Runtime::get().deltaTime(); }
float Time::unscaledDeltaTime() { return Runtime::get().unscaledDeltaTime(); }
float Time::timeScale() { return Runtime::get().timeScale(); }
void Time::setTimeScale(float scale) { Runtime::get().setTimeScale(scale); }
double Time::time() { return Runtime::get().gameTime(); }
double Time::unscaledTime() { return Runtime::get().realTime(); }
double Time::realtimeSinceStartup() { return Runtime::get().realTime(); }
float Time::fixedDeltaTime() { return Runtime::kFixedStep; }
unsigned long long Time::frameCount() { return Runtime::get().frameCount(); }

}  // namespace bd
