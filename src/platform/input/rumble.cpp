// SPDX-License-Identifier: Apache-2.0
#include "platform/input/rumble.h"

#include "platform/core/installed.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// Bounds each rumble request, counts it, remembers the latest and hands it to the device callback
// when one is set. The shared state is made through enginePart().
constexpr float kLongestRumble = 2.0f;  // seconds

struct State {
  int count = 0;
  Rumble::Request last;
  std::function<void(const Rumble::Request&)> device;
};

Installed<State> g_state;  // made by the engine

State& state() { return *g_state; }

// NaN and infinities become 0, so such a request is dropped; 5 seconds becomes 2.
float bounded(float v, float hi) { return std::isfinite(v) ? std::clamp(v, 0.0f, hi) : 0.0f; }

}  // namespace

EnginePart Rumble::enginePart() { return g_state.make(); }

void Rumble::request(float strength, float seconds) {
  const Request r{bounded(strength, 1.0f), bounded(seconds, kLongestRumble)};
  if (r.strength <= 0.0f || r.seconds <= 0.0f) return;
  State& s = state();
  ++s.count;
  s.last = r;
  if (s.device) s.device(r);
}

std::function<void(const Rumble::Request&)>& Rumble::device() { return state().device; }
int Rumble::count() { return state().count; }
Rumble::Request Rumble::last() { return state().last; }

// The device callback stays in place.
void Rumble::reset() {
  state().count = 0;
  state().last = {};
}

}  // namespace bd
