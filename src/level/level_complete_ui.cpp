// SPDX-License-Identifier: Apache-2.0
#include "level/level_complete_ui.h"

#include "ads/ad_plugin.h"
#include "ads/interstitial_rule.h"
#include "level/main_script.h"
#include "level/scene_calls.h"
#include "platform/core/log.h"
#include "progress/data_storage.h"

namespace bd {
namespace {

// The double-reward offer's placement (rewarded video and the decline's interstitial).
constexpr int kDoubleRewardPlacement = 5;
// Seconds of game time before the offer replaces the complete view.
constexpr float kOfferDelay = 1.0f;

// The rating levels: the fourth stairs level and the fourth and eighth simple-mode levels.
bool ratingLevel() {
  // Simple levels start at index 5, so index 8 is the fourth of them (8 - 5 = 3, counted from 0)
  // and index 12 the eighth.
  const int mode = DataStorage::CurrentMode();
  const int level = DataStorage::current_level;
  return (mode == 1 && level == 3) || (mode == 0 && (level == 8 || level == 12));
}

}  // namespace

// The buttons start hidden and are shown by OpenCompleteButtons, after the offer has been declined
// or skipped.
void LevelCompleteUI::onCreate() {
  setActive(CompleteScreen, true);
  setActive(Buttons, false);
  setActive(RateUsScreen, false);
  setActive(DoubleReward, false);
}

// With a rewarded video ready, the offer takes the place of the complete view. Without one the
// method acts as if the player had declined: it requests the interstitial and shows the buttons at
// once.
void LevelCompleteUI::OpenDoubleReward() {
  AdPlugin* ads = AdPlugin::Instance();
  if (ads && ads->IsRewardedVideoAvailable(kDoubleRewardPlacement)) {
    // Both routines get the same delay, so the complete view goes as the offer comes.
    WaitAndActive(kOfferDelay, CompleteScreen, false);
    WaitAndActive(kOfferDelay, DoubleReward, true);
    return;
  }
  setActive(CompleteScreen, true);
  DoubleNoThanks();
}

void LevelCompleteUI::DoubleNoThanks() {
  interstitial_rule::request(kDoubleRewardPlacement);
  OpenCompleteButtons();
}

void LevelCompleteUI::OpenCompleteButtons() {
  setActive(CompleteScreen, true);
  setActive(DoubleReward, false);
  setActive(Buttons, true);
}

void LevelCompleteUI::ButtonPress(std::string ButtonName) {
  // The name is kept in a member because the rating panel may stand between the press and the
  // navigation; OfferClose reads it afterwards.
  PressedButton = std::move(ButtonName);
  setActive(CompleteScreen, false);
  if (DataStorage::Rating() == 0 && ratingLevel()) {
    // The navigation goes on when the rating panel closes.
    setActive(RateUsScreen, true);
    return;
  }
  OfferClose();
}

void LevelCompleteUI::OfferClose() {
  setActive(RateUsScreen, false);
  setActive(CompleteScreen, true);
  // Any other name, including the empty one before a first press, ends here with the complete view
  // showing again.
  if (PressedButton != "Next" && PressedButton != "ReStart" && PressedButton != "Home") return;
  // A mirroring link on this panel takes its target with it.
  if (SceneObject* mirrored = registeredRefField(&object(), "CopyActive", "target")) SceneObject::destroy(mirrored);
  MainScript* main = MainScript::Instance();
  if (PressedButton == "Next") {
    if (main) main->NextLevelButton();
  } else if (PressedButton == "ReStart") {
    if (main) main->RestartButton(false);
  } else {
    log::info("Here");
    if (main) main->HomeButton(false);
  }
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's variables could dangle after the wait.
Routine LevelCompleteUI::waitAndActiveRoutine(float sec, Ref<SceneObject> obj, bool action) {
  co_await waitSeconds(sec);
  // The object is looked up after the wait, since it may have been destroyed in the meantime.
  if (SceneObject* o = obj.get()) o->setActive(action);
}

// Returns at once; the change itself happens later in the routine.
void LevelCompleteUI::WaitAndActive(float sec, Ref<SceneObject> obj, bool action) {
  startRoutine(waitAndActiveRoutine(sec, std::move(obj), action));
}

void LevelCompleteUI::describe(TypeBuilder<LevelCompleteUI>& t) {
  t.field("CompleteScreen", &LevelCompleteUI::CompleteScreen)
      .field("RateUsScreen", &LevelCompleteUI::RateUsScreen)
      .field("DoubleReward", &LevelCompleteUI::DoubleReward)
      .field("Buttons", &LevelCompleteUI::Buttons)
      .field("PressedButton", &LevelCompleteUI::PressedButton)
      .op("OpenDoubleReward", &LevelCompleteUI::OpenDoubleReward)
      .op("DoubleNoThanks", &LevelCompleteUI::DoubleNoThanks)
      .op("OpenCompleteButtons", &LevelCompleteUI::OpenCompleteButtons)
      .op("ButtonPress", &LevelCompleteUI::ButtonPress)
      .op("OfferClose", &LevelCompleteUI::OfferClose)
      .op("WaitAndActive", &LevelCompleteUI::WaitAndActive);
}

}  // namespace bd
