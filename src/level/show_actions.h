#pragma once
// SPDX-License-Identifier: Apache-2.0
// ShowActions: runs an action list each time its object is shown, on the first frame after the
// object's other behaviours have had their first-activation step (so a count-up label has read its
// amount before it is told to count). Scenes use it to start the complete panel's count-ups.
#include "platform/core/registry.h"

namespace bd {

class ShowActions : public Behaviour {
 public:
  ActionList OnShow;
  float Delay = 0.0f;  // seconds of game time after the object is shown

  void onActivate() override;
  void onFrame() override;
  static void describe(TypeBuilder<ShowActions>& t);

 private:
  bool m_pending = false;
  float m_waited = 0.0f;
};

}  // namespace bd
