// SPDX-License-Identifier: Apache-2.0
#include "platform/input/game/pointer_bridge.h"

#include "platform/ui/ui.h"

#include <algorithm>

namespace bd {

namespace {
// Far outside the reference layout: a release here lands on no control.
const Vec2 kNowhere{-100000.0f, -100000.0f};
}  // namespace

bool PointerBridge::tracking(int pointer) const {
  return std::any_of(m_down.begin(), m_down.end(), [&](const Tracked& t) { return t.id == pointer; });
}

void PointerBridge::forward(const InputFrame& frame) {
  UiSystem& ui = UiSystem::get();
  // A pointer that vanished without a release (a lost touch) lets go where nothing clicks.
  for (auto it = m_down.begin(); it != m_down.end();) {
    if (!frame.pointer(it->id)) {
      ui.pointerUp(it->id, kNowhere);
      it = m_down.erase(it);
    } else {
      ++it;
    }
  }
  for (const PointerSample& p : frame.pointers) {
    auto it = std::find_if(m_down.begin(), m_down.end(), [&](const Tracked& t) { return t.id == p.id; });
    if (p.pressed) {
      ui.pointerDown(p.id, p.pressPosition);
      if (it == m_down.end()) it = m_down.insert(m_down.end(), Tracked{p.id, p.pressPosition});
      it->last = p.pressPosition;
    }
    if (it == m_down.end()) continue;  // hovering, or held since before this bridge started
    if (p.position != it->last) {
      ui.pointerMove(p.id, p.position);
      it->last = p.position;
    }
    if (p.released || !p.held) {
      ui.pointerUp(p.id, p.position);
      m_down.erase(it);
    }
  }
}

void PointerBridge::releaseAll() {
  for (const Tracked& t : m_down) UiSystem::get().pointerUp(t.id, kNowhere);
  m_down.clear();
}

}  // namespace bd
