#pragma once
// The cross-promotion campaign panel: the remote configuration names the current campaign and
// hands over the campaign list as JSON; the panel loads the campaign's picture and, at the end of a
// level, shows a full-screen promotion before the level completes. With no picture loaded the
// level completes at once.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

namespace bd {

struct Xpromo_campaigns {
  std::string campaign_name;
  std::string store_url;
  std::string promoImage_url;
  std::string buttonText;
  static void describe(TypeBuilder<Xpromo_campaigns>& t);
};

struct Xpromo_campaignsList {
  std::vector<Xpromo_campaigns> xpromo_campaigns;
  static void describe(TypeBuilder<Xpromo_campaignsList>& t);
};

class XPromotion : public Behaviour {
 public:
  static inline XPromotion* instance = nullptr;
  std::string jsonstring;
  std::string currentCompaing;
  bool isInitiliezed = false;
  Ref<Text> Btntext;
  Ref<SceneObject> PromoPanel;
  Ref<Image> image;
  std::shared_ptr<Texture2D> newSprite;
  bool cancross = false;
  bool hasCampaign() const { return m_selected >= 0; }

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
  Xpromo_campaignsList m_list;
  int m_selected = -1;
};

}  // namespace bd
