#pragma once
// SPDX-License-Identifier: Apache-2.0
// The environment cards of the "EnvSelection" scene. Each card (EnvData) is one environment: open
// from the start, or opened by enough rewarded videos, or by enough simple-mode progress once
// another video is watched; every video watched for a card may also pay a cash prize. The screen
// (EnvSelection) lets the player go on only with an unlocked card chosen. It starts disabled and
// is enabled by the difficulty controller once a difficulty is chosen.
#include "menus/video_ticket.h"
#include "platform/core/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace bd {

class Button;
class Text;

struct EnvData {
  std::string storageId;         // key prefix: 1 under it once unlocked; videos under it + "AdsCount"
  int id = 0;                    // the environment stored in "CurrentEnv" when chosen (0-3)
  bool isUnlocked = false;       // open from the start
  Ref<Button> artButton;         // the card's picture
  Ref<Button> adsButton;         // unlock by video (may be absent)
  Ref<Text> addButtontext;       // its label (may be absent)
  Ref<SceneObject> selectedGlow; // may be absent
  Ref<SceneObject> lockAsset;    // shown while a locked card is chosen (may be absent)
  int adWatchNumberToUnlock = 0; // 0 or less: videos never unlock it
  int levelToUnlock = 0;         // simple-mode progress ("Level") that unlocks it; 0 or less: unused
  std::vector<int> cashPrizeByAdWatch;  // cash for the first, second, ... video watched for it

  using Selected = std::function<void(EnvData*)>;
  // `owner` is the screen the card's listeners and subscriptions are bound to.
  void Initialize(Selected selected, Ref<SceneObject> dialog, Object* owner);
  void TryEnableAdButton();
  void RefreshAdsText();
  void OnClickArtButton();
  void Select();
  void DeSelect();
  bool IsUnlocked() const;
  bool CanBeUnlocked() const;
  void Unlock();
  void OnClickAdButton();
  void OnWatchedAdToUnlockMountain();
  void AddCashPrize();
  int getAdsWatchedCount() const;
  void addAdsWatchedCount();

  bool selected() const { return isSelected; }
  void endVideo() { m_video.end(); }
  static void describe(TypeBuilder<EnvData>& t);

 private:
  std::string adsCountKey() const { return storageId + "AdsCount"; }
  std::string handlerId() const { return "EnvData:" + storageId + ":" + std::to_string(id); }
  Selected onSelected;
  bool isSelected = false;
  Ref<SceneObject> unlockDialog;
  Object* m_owner = nullptr;
  VideoTicket m_video;
};

class EnvSelection : public Behaviour {
 public:
  std::vector<EnvData> envData;
  Ref<Button> NextBtn;
  Ref<SceneObject> UnlockDialog;

  void OnSelectedEnv(EnvData* newEnv);
  void NextButton();
  void BackButton();
  void AddRewardCash();
  void CloseUnlockDialog();

  // The id of the chosen card, or -1.
  int selectedId() const { return selectedEnv ? selectedEnv->id : -1; }

  void onFirstActive() override;
  void onDestroy() override;
  static void describe(TypeBuilder<EnvSelection>& t);

 private:
  EnvData* selectedEnv = nullptr;  // the chosen card, or none
};

}  // namespace bd
