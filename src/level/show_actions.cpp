// SPDX-License-Identifier: Apache-2.0
#include "level/show_actions.h"

#include "platform/core/time.h"

namespace bd {

// Each activation rearms a one-shot wait; onFrame adds up scaled frame time until Delay is
// reached, then clears the flag before running OnShow once.
void ShowActions::onActivate() {
  m_pending = true;
  m_waited = 0.0f;
}

void ShowActions::onFrame() {
  if (!m_pending) return;
  if (m_waited < Delay) {
    m_waited += Time::deltaTime();
    if (m_waited < Delay) return;
  }
  m_pending = false;
  OnShow.run();
}

void ShowActions::describe(TypeBuilder<ShowActions>& t) {
  t.field("OnShow", &ShowActions::OnShow).field("Delay", &ShowActions::Delay);
}

}  // namespace bd
