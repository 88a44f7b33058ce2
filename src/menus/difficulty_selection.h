#pragma once
// SPDX-License-Identifier: Apache-2.0
// The difficulty half of the "EnvSelection" scene. Three buttons, "Easy", "Normal" and "Hard", each
// carry a DifficultyBtnStatus; the scene's one DifficultyController ties them together, holds the
// environment (map) buttons back until a difficulty is chosen and then enables the environment
// selection. "Easy" and "Normal" are open from the start; "Hard" opens for good after one rewarded
// video, and must then still be tapped to be chosen.
#include "menus/video_ticket.h"
#include "platform/ads/ad_records.h"
#include "platform/core/registry.h"
#include "platform/core/instance_ref.h"

#include <string>
#include <vector>

namespace bd {

class Button;
class EnvSelection;

class DifficultyController : public Behaviour {
 public:
  static inline InstanceRef<DifficultyController> instance;  // the controller of the loaded scene

  Ref<EnvSelection> envSelectionScript;
  std::vector<Ref<SceneObject>> buttons;  // [0] Easy, [1] Normal, [2] Hard; child 0 is the selection mark
  Ref<SceneObject> noVideoPanel;          // may be absent
  Ref<SceneObject> noDifficultySelectedPanel;
  std::vector<Ref<SceneObject>> envSelectionBtns;  // the map buttons

  void OnClickMapBtns();

  void onCreate() override;
  static void describe(TypeBuilder<DifficultyController>& t);
};

class DifficultyBtnStatus : public Behaviour {
 public:
  std::string difficultyName;  // "Easy", "Normal" or "Hard"
  int index = 0;               // place in the controller's buttons
  bool isUnlocked = false;
  Ref<SceneObject> adImages;   // the watch-a-video badge while locked (may be absent)

  void OnClickDifficultyBtn();
  void OnComplete(AdPlacement placement);
  void OnClose();
  void GiveReward();

  bool rewarded() const { return isRewarded; }

  void onCreate() override;
  void onFirstActive() override;
  void onDestroy() override;
  static void describe(TypeBuilder<DifficultyBtnStatus>& t);

 private:
  void choose();
  void askForVideo();
  Ref<Button> difficultyBtn;  // the button on this object
  bool isRewarded = false;    // a video paid out for this button
  VideoTicket m_video;
};

}  // namespace bd
