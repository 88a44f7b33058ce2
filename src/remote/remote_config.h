#pragma once
// The process-wide values of the remote configuration, with the start values they keep until the
// first fetch result is applied.
#include "platform/core/registry.h"
#include "progress/game_state.h"

namespace bd {

class RemoteConfig : public Behaviour {
 public:
  // Kept in the game state (see game_state.h).
  static inline bool& is_initialized = gameState.remote.is_initialized;
  static inline bool& AppOpen = gameState.remote.AppOpen;
  static inline bool& play_interstitial = gameState.remote.play_interstitial;
  // Seconds of play before the in-level interstitial.
  static inline int& interstitial_countdown = gameState.remote.interstitial_countdown;
  static void describe(TypeBuilder<RemoteConfig>& t);
};

}  // namespace bd
