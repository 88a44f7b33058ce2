// SPDX-License-Identifier: Apache-2.0
#include "menus/level_selection.h"

#include "ads/ad_plugin.h"
#include "ads/interstitial_rule.h"
#include "ads/plugins_initialization.h"
#include "ads/rewarded_request.h"
#include "menus/selection_steps.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

#include <algorithm>

namespace bd {

namespace {

// Draws the level strip of the stored mode and turns taps into a start, a video request or the
// locked dialog. Opening the screen runs LevelsUpdate, which sets level_range and current_level
// from the stored progress and marks each level against them, and then focuses the selected
// button. LevelSelect compares a tap with level_range and passes the result to ControlsHandling by
// name. A completed video comes back through onRewardedVideoCompleted, and VideoComplete moves the
// range on by one. Both members hold selection indices, while DataStorage::current_level holds the
// gameplay index.
constexpr int kVideoPlacement = 2;
constexpr int kFirstStairsIndex = 10;  // selection indices 10-14 are the stairs mode's
constexpr int kLastSimpleIndex = 9;
constexpr int kLastStairsIndex = 14;
constexpr int kStarImages = 3;

}  // namespace

int LevelSelection::mode() { return DataStorage::CurrentMode() == 0 ? 0 : 1; }

int LevelSelection::levelIndexOf(int selectionIndex) {
  // Simple index 3 gives 3 + 5 = 8 and stairs index 12 gives 12 - 10 = 2, so gameplay levels 0-4
  // belong to the stairs and 5-14 to the simple mode.
  return selectionIndex < kFirstStairsIndex ? selectionIndex + 5 : selectionIndex - kFirstStairsIndex;
}

bool LevelSelection::isComingSoon(int selectionIndex) const {
  // The list holds gameplay indices, so the selection index is converted first: an entry of 5
  // marks simple index 0, and an entry of 0 marks stairs index 10.
  return std::find(comingSoon.begin(), comingSoon.end(), levelIndexOf(selectionIndex)) != comingSoon.end();
}

// ---- opening ------------------------------------------------------------------------------------

void LevelSelection::onActivate() {
  KestrelAdsManager::OnRewardedAdCompletedEvent.subscribe(this, &LevelSelection::onRewardedVideoCompleted);
}

void LevelSelection::onDeactivate() {
  KestrelAdsManager::OnRewardedAdCompletedEvent.unsubscribe(this, &LevelSelection::onRewardedVideoCompleted);
  // Ending the ticket along with the subscription drops the request, so a video left over from
  // this visit does not unlock a level after the screen is shown again.
  m_unlockVideo.end();
}

void LevelSelection::onFirstActive() {
  if (PluginsInitialization::isPluginInitialized)
    if (AdPlugin* ads = AdPlugin::Instance()) ads->LoadRewarded(kVideoPlacement);
  for (const Ref<SceneObject>& view : LevelsView) selection::show(view, false);
  // The stored mode itself picks the view: a value other than 0 or 1 shows none.
  selection::show(selection::at(LevelsView, DataStorage::CurrentMode()), true);
  showComingSoonMarks();
  // Has to run before the focus step, which reads the current_level set here.
  LevelsUpdate();
  focusSelectedLevel();
}

void LevelSelection::focusSelectedLevel() {
  // Where a key or the pad starts: the selected level, which the strip has just scrolled to. The
  // focus frame itself waits for the first key, as on every screen.
  Button* button = selection::at(levelButtons, current_level).get();
  if (!button) return;
  FocusNavigator& focus = UiSystem::get().focus();
  // Read before the focus moves, so that a frame the player already sees stays and a hidden one is
  // hidden again.
  const bool showing = focus.showing();
  focus.focus(button);
  if (!showing) focus.hide();
}

void LevelSelection::showComingSoonMarks() {
  // Goes through both modes' indices and also switches marks off, so it can be called again after
  // comingSoon changes.
  for (int i = 0; i < kLevels; ++i) selection::show(selection::at(comingSoonMarks, i), isComingSoon(i));
}

// ---- redrawing ----------------------------------------------------------------------------------

void LevelSelection::LevelsUpdate() {
  if (mode() == 0)
    LevelsUpdateMode0();
  else
    LevelsUpdateMode1();
}

void LevelSelection::LevelsUpdateMode0() {
  level_range = DataStorage::Level();
  scrollContent(0, DataStorage::Level());
  // Each redraw selects the highest unlocked level again, dropping an earlier choice. markLevel
  // relies on this, as it puts the glow on level_range and not on current_level.
  current_level = level_range;
  for (int i = 0; i <= kLastSimpleIndex; ++i) {
    drawStars(i, DataStorage::Stars(levelIndexOf(i)), false);
    markLevel(i);
  }
}

void LevelSelection::LevelsUpdateMode1() {
  // The stored stairs progress counts from 0: a Level2 of 2 becomes selection index 12, whose
  // stars are read at gameplay index 2. The scroll below takes the plain 2, because the stairs
  // strip begins at index 10.
  level_range = DataStorage::Level2() + kFirstStairsIndex;
  scrollContent(1, DataStorage::Level2());
  current_level = level_range;
  for (int i = kFirstStairsIndex; i <= kLastStairsIndex; ++i) {
    // The stairs view reads the two star sprites the other way round.
    drawStars(i, DataStorage::Stars(levelIndexOf(i)), true);
    markLevel(i);
  }
}

void LevelSelection::scrollContent(int viewMode, int steps) {
  // The shift applies to where the content sits now: as placed in the scene, since the redraw runs
  // once per opening. The UI has no scale of its own, so the stairs view's world-space shift and
  // the simple view's local one both come to `steps` level spacings of reference pixels.
  SceneObject* content = selection::firstChild(selection::firstChild(selection::at(LevelsView, viewMode).get()));
  // With 3 steps the content moves 3 * 282 = 846 to the left. The shift is relative, so a second
  // call would add to the first.
  if (UiRect* rect = content ? content->getBehaviour<UiRect>() : nullptr)
    rect->anchoredPosition.x -= static_cast<float>(steps) * kLevelSpacing;
}

void LevelSelection::drawStars(int i, int storedStars, bool reversed) {
  SceneObject* holder = selection::at(stars, i).get();
  if (!holder) return;
  const auto sprite = [&](int k) -> std::shared_ptr<Texture2D> {
    const bool earned = k < storedStars;
    // With 2 stored stars the three images take sprites 1, 1, 0 in the simple view and 0, 0, 1 in
    // the reversed one.
    const std::size_t which = earned != reversed ? 1 : 0;
    return which < stars_sprites.size() ? stars_sprites[which] : nullptr;
  };
  // A holder with fewer than three children is drawn as far as it goes, and children without an
  // Image are skipped.
  for (int k = 0; k < kStarImages && k < static_cast<int>(holder->children().size()); ++k)
    if (Image* img = holder->children()[static_cast<std::size_t>(k)]->getBehaviour<Image>()) img->sprite = sprite(k);
}

void LevelSelection::markLevel(int i) {
  const Ref<SceneObject> lock = selection::at(levelsLock, i);
  const Ref<SceneObject> glow = selection::at(SelectionGlow, i);
  const Ref<SceneObject> reward = selection::at(rewardObj, i);
  // With level_range 4, levels 0-3 are bare, 4 glows, 5 carries the reward marker and 6 onwards
  // are locked. Each branch sets all three objects, so nothing is left over from an earlier state.
  if (i == level_range + 1) {  // the one level a video unlocks
    selection::show(lock, false);
    selection::show(glow, false);
    selection::show(reward, true);
  } else if (i > level_range) {
    selection::show(lock, true);
    selection::show(glow, false);
    selection::show(reward, false);
  } else if (i < level_range) {
    selection::show(lock, false);
    selection::show(glow, false);
    selection::show(reward, false);
  } else {
    selection::show(glow, true);
    selection::show(reward, false);
    selection::show(lock, false);
  }
}

// ---- taps ---------------------------------------------------------------------------------------

void LevelSelection::LevelSelect(int value) {
  if (value < 0 || value >= kLevels) return;
  // Tested before the range, so no video is requested for such a level and no locked dialog
  // appears for it.
  if (isComingSoon(value)) return;  // no player drives a road that is not built yet
  // With level_range 4, a tap on 6 or higher opens the dialog, 5 asks for the video, and 0-4 start
  // at once.
  if (value > level_range + 1) {
    selection::show(selection::at(dialogues, 0), true);
    selection::show(levels, false);
  } else if (value == level_range + 1) {
    ControlsHandling("WatchVideo");
  } else {
    // The old glow goes off before current_level changes, and the new value must be in place
    // before "Next" reads it. Tapping the level already selected ends with its glow on.
    selection::show(selection::at(SelectionGlow, current_level), false);
    current_level = value;
    selection::show(selection::at(SelectionGlow, value), true);
    ControlsHandling("Next");
  }
}

void LevelSelection::ControlsHandling(std::string name) {
  if (name == "Back") {
    selection::loadRelative(-1);
  } else if (name == "Next") {
    // Checked again because opening the screen or a video unlock can select such a level without a
    // tap passing through LevelSelect.
    if (isComingSoon(current_level)) return;
    DataStorage::current_level = mode() == 1 ? current_level - kFirstStairsIndex : current_level;
    // Taken before the simple mode's 5 is added. Simple index 3 gives number 4 and stores 8;
    // stairs index 12 gives number 3 and stores 2.
    const int n = DataStorage::current_level + 1;  // the level's number within its mode
    if (mode() == 0) DataStorage::current_level += 5;
    log::info(std::to_string(DataStorage::current_level) + "  Level" + std::to_string(n));
    selection::loadRelative(+1);
  } else if (name == "Cancel") {
    selection::show(selection::at(dialogues, 0), false);
    selection::show(selection::at(dialogues, 1), false);
    // Brings back the level buttons that LevelSelect hid behind the locked dialog.
    selection::show(levels, true);
  } else if (name == "WatchVideo") {
    if (PluginsInitialization::isPluginInitialized) {
      // No callbacks are passed: the unlock arrives through the event subscribed in onActivate,
      // where the ticket is redeemed.
      m_unlockVideo.request({}, {}, [] {
        if (AdPlugin* ads = AdPlugin::Instance()) {
          ads->LoadRewarded(kVideoPlacement);
          ads->ShowRewardedVideo(kVideoPlacement);
        }
      });
      SettingsStore::instance().setInt(rewarded_request::kAwardKey, rewarded_request::kAwardLevelUnlock);
    }
    if (PluginsInitialization::isRewarded) PluginsInitialization::isRewarded = false;
  }
}

// ---- video unlock -------------------------------------------------------------------------------

void LevelSelection::onRewardedVideoCompleted() {
  // Only the video this screen asked for unlocks a level, and it unlocks one.
  if (!m_unlockVideo.redeem()) return;
  VideoComplete();
  PluginsInitialization::isRewarded = true;
}

void LevelSelection::VideoComplete() {
  // Must come first, while current_level still names the level that glows.
  selection::show(selection::at(SelectionGlow, current_level), false);
  ++level_range;
  if (mode() == 1)
    DataStorage::Level2(level_range - kFirstStairsIndex);
  else
    DataStorage::Level(level_range);
  // level_range is already the new value here. Going from 4 to 5 saves 5, takes the reward marker
  // off 5, and below moves it to 6 and lifts that level's lock.
  selection::show(selection::at(rewardObj, level_range), false);
  const int lastOfView = mode() == 1 ? kLastStairsIndex : kLastSimpleIndex;
  // Stops at the end of the mode's own strip: after simple index 9 is unlocked, index 10 is left
  // alone because it is the first stairs level.
  if (level_range + 1 <= lastOfView) {
    selection::show(selection::at(rewardObj, level_range + 1), true);
    selection::show(selection::at(levelsLock, level_range + 1), false);
  }
  current_level = level_range;
  selection::show(selection::at(SelectionGlow, level_range), true);
  selection::show(selection::at(dialogues, 1), false);
  selection::show(levels, true);
  selection::setInteractable(play, true);
}

void LevelSelection::ShowAd(int index) { interstitial_rule::request(index, true); }

void LevelSelection::describe(TypeBuilder<LevelSelection>& t) {
  t.field("dialogues", &LevelSelection::dialogues)
      .field("levelsLock", &LevelSelection::levelsLock)
      .field("SelectionGlow", &LevelSelection::SelectionGlow)
      .field("rewardObj", &LevelSelection::rewardObj)
      .field("stars", &LevelSelection::stars)
      .field("stars_sprites", &LevelSelection::stars_sprites)
      .field("play", &LevelSelection::play)
      .field("levels", &LevelSelection::levels)
      .field("LevelsView", &LevelSelection::LevelsView)
      .field("levelButtons", &LevelSelection::levelButtons)
      .field("comingSoon", &LevelSelection::comingSoon)
      .field("comingSoonMarks", &LevelSelection::comingSoonMarks)
      .property("level_range", &LevelSelection::levelRange)
      .property("current_level", &LevelSelection::currentLevel)
      .op("LevelSelect", &LevelSelection::LevelSelect)
      .op("ControlsHandling", &LevelSelection::ControlsHandling)
      .op("LevelsUpdate", &LevelSelection::LevelsUpdate)
      .op("LevelsUpdateMode0", &LevelSelection::LevelsUpdateMode0)
      .op("LevelsUpdateMode1", &LevelSelection::LevelsUpdateMode1)
      .op("VideoComplete", &LevelSelection::VideoComplete)
      .op("onRewardedVideoCompleted", &LevelSelection::onRewardedVideoCompleted)
      .op("ShowAd", &LevelSelection::ShowAd);
}

}  // namespace bd
