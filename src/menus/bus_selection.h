#pragma once
// SPDX-License-Identifier: Apache-2.0
// The garage ("Selection"): the player pages through the buses while the garage camera jumps to
// each bus's viewpoint and three bars show its speed, power and charge capacity. Cash buys a bus
// and upgrades an owned bus once (+10 on every bar); a rewarded video lets the player drive a bus
// not owned for the coming level (try-for-free). The chosen bus goes to the gameplay scene through
// the progress store.
#include "menus/video_ticket.h"
#include "platform/ads/ad_records.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace bd {

class Button;
class Image;
class Text;

// One bus's figures: bar lengths in percent of a full bar, and the upgrade's price in cash.
struct specification {
  int speed = 0;
  int Power = 0;
  int ChargeCapacity = 0;
  int UpgradePrice = 0;
  static void describe(TypeBuilder<specification>& t);
};

class BusSelection : public Behaviour {
 public:
  int bus_select = 0;  // the bus on show
  Ref<Transform> camera;
  std::vector<Ref<Transform>> vehicalPos;  // the camera's viewpoint of each bus
  std::vector<int> Price;                  // cash price of each bus
  std::vector<specification> TrainSpec;
  Ref<SceneObject> next_btn;       // carry on with this bus
  Ref<SceneObject> BuyButton;      // shown for a bus not owned
  Ref<SceneObject> BuyB;           // the buy control: button and animator follow affordability
  Ref<SceneObject> TryForFreeBtn;  // shown for a bus not owned
  Ref<SceneObject> LockImg;        // shown for a bus not owned
  Ref<SceneObject> UpgradeButton;  // shown for an owned bus not yet upgraded
  Ref<Text> TrainPrice;            // its parent frames it
  Ref<Text> Totalcash;
  Ref<Image> speed, Power, chargeCap;  // the three stat bars, filled images
  Ref<SceneObject> UpgradePanal, upgradebox, cashbox;
  Ref<Text> UpgradeText;
  Ref<SceneObject> freecash1;  // the garage view's free-cash control
  Ref<SceneObject> freecash2;  // the upgrade dialog's

  void BusChange(int index);
  void BusSelect(int bus_number);
  void BusChangeSetting();
  void Buy();
  void UpgradePanalButton(bool a);
  void Upgrade();
  void ControlsHandling(std::string name);
  void TryForFree();
  void OnAdCompleted(AdPlacement placement);
  void OnAdClosed();
  void freecashclick();
  void AddRewardCash();

  int busCount() const { return static_cast<int>(vehicalPos.size()); }
  bool owned(int bus) const;
  bool upgraded(int bus) const;
  int priceOf(int bus) const;
  specification specOf(int bus) const;
  int upValue() const { return up; }

  void onCreate() override;
  void onFirstActive() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(TypeBuilder<BusSelection>& t);

 private:
  void openingSteps();
  void showOwned(bool isOwned);
  void placeCamera();
  void refreshCash();
  int up = 0;  // 10 while the bus on show is upgraded
  VideoTicket m_tryVideo;
};

}  // namespace bd
