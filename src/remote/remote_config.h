#pragma once
// The process-wide values of the remote configuration, with the start values they keep until the
// first fetch result is applied.
#include "platform/core/registry.h"

namespace bd {

class RemoteConfig : public Behaviour {
 public:
  static inline bool is_initialized = false;
  static inline bool AppOpen = false;
  static inline bool play_interstitial = true;
  static inline int interstitial_countdown = 0;  // seconds of play before the in-level interstitial
  static void describe(TypeBuilder<RemoteConfig>& t);
};

}  // namespace bd
