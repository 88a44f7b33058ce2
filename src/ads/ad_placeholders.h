#pragma once
// SPDX-License-Identifier: Apache-2.0
// Placeholders for icon and native adverts, and the small scene components around the facade:
// showBanner, HideNative, ShowAds. Nothing is displayed for icon or native adverts; they write
// log lines.
#include "platform/core/registry.h"

namespace bd {

// An icon or native advert's place: logs when it is shown and when it goes, and can be told to
// disable itself (by the gameplay controller and by showBanner).
class AdPlaceholder : public Behaviour {
 public:
  int sceneIndex = 0;
  bool show = false;
  void onActivate() override;
  void onDeactivate() override;
  void Disable();
  static void describe(TypeBuilder<AdPlaceholder>& t);

 protected:
  // The log lines, each followed by the scene index.
  AdPlaceholder(const char* shownText, const char* disabledText) : m_shown(shownText), m_disabled(disabledText) {}

 private:
  const char* m_shown;
  const char* m_disabled;
};

class AdPluginIconAd : public AdPlaceholder {
 public:
  AdPluginIconAd() : AdPlaceholder("Show Ad Icon ", "Disable Ad Icon ") {}
  static void describe(TypeBuilder<AdPluginIconAd>& t) { t.base<AdPlaceholder>(); }
};

class AdPluginNativeAd : public AdPlaceholder {
 public:
  AdPluginNativeAd() : AdPlaceholder("Show Native Ad ", "Disable Native Ad ") {}
  static void describe(TypeBuilder<AdPluginNativeAd>& t) { t.base<AdPlaceholder>(); }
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
