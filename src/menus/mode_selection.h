#pragma once
// SPDX-License-Identifier: Apache-2.0
// The mode-selection screen ("ModeSelection"): the player picks mode 0 (the simple mode) or mode 1
// (the stairs mode). The stairs mode starts locked and opens for cash, after enough rewarded
// videos (each of which also pays a little cash), or by finishing the simple mode; a free-cash
// video pays 1000. The screen redraws itself whenever the stored cash changes.
#include "menus/video_ticket.h"
#include "platform/core/registry.h"

#include <vector>

namespace bd {

class Button;
class Image;
class Text;

class ModeSelection : public Behaviour {
 public:
  std::vector<Ref<Button>> ModeButtons;  // [0] mode 0, [1] mode 1
  std::vector<Ref<Image>> Glow;          // the glow of each mode's button
  int cashToUnlockLevel = 2000;          // cash price of mode 1
  int cashToEarnAfterEveryAd = 20;       // cash paid for each mode-unlock video
  int numberOfAdsToWatch = 2;            // mode-unlock videos that open mode 1
  Ref<SceneObject> StairsLock;           // the lock over mode 1 while it is closed
  Ref<SceneObject> LockDialuge;          // the unlock dialog of mode 1
  Ref<SceneObject> CashUnlock;           // its pay-with-cash control, shown only when affordable
  Ref<Text> adUnlockText;                // the label of the unlock-by-video control

  void ButtonControl(int ID);
  void NextButton();
  void BackButton();
  void LockButton(bool action);
  void OnClickUnlockByCash();
  void OnClickUnlockByAd();
  void OnWatchedUnlockModeAd();
  void freecashclick();
  void AddRewardCash();
  void UnlockStairs();
  void RefreshData();
  void UpdateButtonText();
  void CommonFunctionality(int ID);
  int getAdsWatched();
  void setAdWatched();

  // Mode 1 is open: bought, finished into, or enough videos watched.
  bool stairsOpen();

  void onFirstActive() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(TypeBuilder<ModeSelection>& t);

 private:
  int lastCashSeen() const { return lastCash; }
  int lastCash = 0;  // the cash seen by the last refresh
  VideoTicket m_unlockVideo;
  VideoTicket m_cashVideo;
};

}  // namespace bd
