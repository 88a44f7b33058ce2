#pragma once
// SPDX-License-Identifier: Apache-2.0
// The cross-promotion campaign panel: the remote configuration names the current campaign and
// hands over the campaign list as JSON; the panel loads the campaign's picture and, at the end of a
// level, shows a full-screen promotion for 7 s of game time (closable after 3 s) before the level
// completes. With no picture loaded the level completes at once. A tap opens the campaign's store
// link through the device's link opener, which opens web and store links only.
#include "platform/core/instance_ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <optional>
#include <string>
#include <vector>

namespace bd {

struct Xpromo_campaigns {
  std::string campaign_name;
  std::string store_url;
  std::string promoImage_url;  // absolute, or relative to the services server
  std::string buttonText;
  static void describe(TypeBuilder<Xpromo_campaigns>& t);
};

struct Xpromo_campaignsList {
  std::vector<Xpromo_campaigns> xpromo_campaigns;
  static void describe(TypeBuilder<Xpromo_campaignsList>& t);
};

// The campaign list as the JSON reader maps it: members to fields by exact name; absent members,
// and members of another kind, leave a field empty; an element that is no object is an empty
// campaign. Text that is no JSON object with a "xpromo_campaigns" array gives an empty list.
Xpromo_campaignsList parseCampaignList(const std::string& text);

class XPromotion : public Behaviour {
 public:
  static inline InstanceRef<XPromotion> instance;  // the one kept for the run
  std::string jsonstring;
  std::string currentCompaing;
  bool isInitiliezed = false;
  Ref<Text> Btntext;
  std::optional<Xpromo_campaigns> mcurrent_campaign;
  Xpromo_campaignsList myCampainList;
  Ref<SceneObject> PromoPanel;
  std::shared_ptr<Texture2D> newSprite;
  Ref<Image> image;
  bool cancross = false;
  bool hasCampaign() const { return mcurrent_campaign.has_value(); }

  void InitlizeXpromo();
  void CallRoutine();
  void showPanel();
  void OnClickCross();
  void OnClickPanel();

  void onCreate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<XPromotion>& t);

 private:
  Routine afterinit();
  Routine startTimer();
  Json currentCampaignJson() const;
};

}  // namespace bd
