#pragma once
// The advert start-up flags. The object that carries PluginsInitialization sets
// isPluginInitialized when it is created (and never clears it) and unlocks the Easy and Normal
// difficulties.
#include "platform/core/registry.h"

#include <string>

namespace bd {

class PluginsInitialization : public Behaviour {
 public:
  static inline bool isPluginInitialized = false;
  static inline bool isRewarded = false;
  static inline bool isConsent = false;
  static void designAnalytics(std::string val);

  void onCreate() override;
  static void describe(TypeBuilder<PluginsInitialization>& t);
};

}  // namespace bd
