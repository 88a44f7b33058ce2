#pragma once
// SPDX-License-Identifier: Apache-2.0
// The welcome panel of a player's first main menu: it pays the starting cash through
// MainMenu.InitialCash() once ("initReward" 1) and then never shows again. It sits on the panel's
// own object, which the scene starts shown.
#include "platform/core/registry.h"

namespace bd {

class WelcomePanel : public Behaviour {
 public:
  // Pays the starting cash (only while it was never paid) and closes the panel.
  void Collect();
  void onCreate() override;
  static void describe(TypeBuilder<WelcomePanel>& t);
};

}  // namespace bd
