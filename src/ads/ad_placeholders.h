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

// A banner placement: when its object is shown it shows (isBanner) or hides the top banner, and
// with CheckCrossPromotionOnGamePlay it tells every active icon and native placeholder to disable
// itself 0.5 s of game time later.
class showBanner : public Behaviour {
 public:
  bool isBanner = false;
  bool CheckCrossPromotionOnGamePlay = false;
  int Index = 0;  // placement index
  void onActivate() override;
  static void describe(TypeBuilder<showBanner>& t);

 private:
  Routine disablePlaceholders();
};

// Asks the facade to hide the native advert of Index each time its object is shown (no effect).
class HideNative : public Behaviour {
 public:
  int Index = 0;
  void onActivate() override;
  static void describe(TypeBuilder<HideNative>& t);
};

// An empty placement; it carries a placement index.
class ShowAds : public Behaviour {
 public:
  int index = 0;
  void TestingAd() {}
  static void describe(TypeBuilder<ShowAds>& t);
};

}  // namespace bd
