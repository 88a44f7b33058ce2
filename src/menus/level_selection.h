#pragma once
// SPDX-License-Identifier: Apache-2.0
// The level-selection screen: the levels of the current mode on a horizontal strip. Each level
// button carries three stars, a lock, a selection glow, a reward marker and a "coming soon" mark.
// A tap on an unlocked level starts it (through the garage); a tap on the level right after the
// highest unlocked one asks for a rewarded video that unlocks it; a tap further on shows the
// level-locked dialog. A level whose track is not built yet shows its coming-soon mark and a tap
// on it does nothing.
//
// Numbering: mode 0 (simple) takes selection indices 0-9 and hands level index + 5 to the gameplay
// scene, mode 1 (stairs) takes 10-14 and hands index - 10; stars are read per level index.
#include "menus/video_ticket.h"
#include "platform/core/registry.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

class Button;
class Texture2D;

class LevelSelection : public Behaviour {
 public:
  // Horizontal distance between two level buttons on a strip, reference pixels.
  static constexpr float kLevelSpacing = 282.0f;
  static constexpr int kLevels = 15;

  std::vector<Ref<SceneObject>> dialogues;      // [0] level locked, [1] closed by a video unlock and "Cancel"
  std::vector<Ref<SceneObject>> levelsLock;     // per selection index
  std::vector<Ref<SceneObject>> SelectionGlow;  // per selection index
  std::vector<Ref<SceneObject>> rewardObj;      // per selection index
  std::vector<Ref<SceneObject>> stars;          // per selection index; children 0-2 carry the star images
  std::vector<std::shared_ptr<Texture2D>> stars_sprites;  // [0] and [1]
  Ref<Button> play;                             // made interactable by a video unlock
  Ref<SceneObject> levels;                      // holds the level buttons; hidden behind the locked dialog
  std::vector<Ref<SceneObject>> LevelsView;     // one view per mode; child 0 of child 0 is the strip content

  // Each selection index's level button: the keyboard and gamepad focus starts on the selected one.
  std::vector<Ref<Button>> levelButtons;
  // Gameplay level indices (0-14) whose tracks are not built yet, and each selection index's mark.
  std::vector<int> comingSoon;
  std::vector<Ref<SceneObject>> comingSoonMarks;

  void LevelSelect(int value);
  void ControlsHandling(std::string name);
  void LevelsUpdate();
  void LevelsUpdateMode0();
  void LevelsUpdateMode1();
  void VideoComplete();
  void onRewardedVideoCompleted();
  void ShowAd(int index);

  // The gameplay level index of a selection index, and whether its track is still to come.
  static int levelIndexOf(int selectionIndex);
  bool isComingSoon(int selectionIndex) const;
  // Shows the "coming soon" mark of exactly the levels listed in comingSoon.
  void showComingSoonMarks();

  int levelRange() const { return level_range; }
  int currentLevel() const { return current_level; }

  void onFirstActive() override;
  void onActivate() override;
  void onDeactivate() override;
  static void describe(TypeBuilder<LevelSelection>& t);

 private:
  static int mode();  // "CurrentMode", any non-zero value counting as mode 1
  // Lock, glow and reward marker of one level, from its place against level_range.
  void markLevel(int i);
  void drawStars(int i, int storedStars, bool reversed);
  void scrollContent(int mode, int steps);
  void focusSelectedLevel();

  int level_range = 0;    // the highest unlocked level, as a selection index
  int current_level = 0;  // the selected level, as a selection index
  VideoTicket m_unlockVideo;
};

}  // namespace bd
