#pragma once
// Placeholders for icon and native adverts, and the small scene components around the facade:
// showBanner, HideNative, ShowAds. Nothing is displayed for icon or native adverts; they write
// log lines.
#include "platform/core/registry.h"

namespace bd {

class AdPluginIconAd : public Behaviour {
 public:
  int sceneIndex = 0;
  bool show = false;
  void onActivate() override;
  void onDeactivate() override;
  // Told to disable itself (by the gameplay controller and by showBanner).
  void Disable();
  static void describe(TypeBuilder<AdPluginIconAd>& t);
};

class AdPluginNativeAd : public Behaviour {
 public:
  int sceneIndex = 0;
  bool show = false;
  void onActivate() override;
  void onDeactivate() override;
  void Disable();
  static void describe(TypeBuilder<AdPluginNativeAd>& t);
};

}  // namespace bd
