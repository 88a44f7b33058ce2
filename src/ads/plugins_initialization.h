#pragma once
// SPDX-License-Identifier: Apache-2.0
// The advert start-up flags. The object that carries PluginsInitialization sets
// isPluginInitialized when it is created (and never clears it) and unlocks the Easy and Normal
// difficulties.
#include "platform/core/registry.h"
#include "progress/game_state.h"

#include <string>

namespace bd {

class PluginsInitialization : public Behaviour {
 public:
  // Kept in the game state (see game_state.h).
  static inline bool& isPluginInitialized = gameState.adverts.isPluginInitialized;
  static inline bool& isRewarded = gameState.adverts.isRewarded;
  static inline bool& isConsent = gameState.adverts.isConsent;
  static void designAnalytics(std::string val);

  void onCreate() override;
  static void describe(TypeBuilder<PluginsInitialization>& t);
};

}  // namespace bd
