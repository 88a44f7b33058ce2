// SPDX-License-Identifier: Apache-2.0
#include "menus/difficulty_selection.h"

#include "ads/ad_plugin.h"
#include "ads/rewarded_request.h"
#include "menus/env_selection.h"
#include "menus/selection_steps.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

namespace bd {

namespace {

// 0 until a difficulty is chosen on this visit, then 1. The name under kDifficultyKey is not
// cleared with it, so it cannot answer whether a choice was made this time.
constexpr const char* kSelectedKey = "DifficultySelected";
constexpr const char* kDifficultyKey = "CurrentDifficulty";
// Joined with the difficulty's name, as in "isUnlockedHard"; the value is the text "true".
constexpr const char* kUnlockedPrefix = "isUnlocked";
constexpr int kHard = 2;
const Color kYellow{1.0f, 0.92f, 0.016f, 1.0f};
// The order must match the controller's buttons, because choose() uses the position found here as
// the index of the button to mark.
const char* const kNames[] = {"Easy", "Normal", "Hard"};

// Returns a copy of the list, empty when there is no controller, so callers need no check of their
// own.
std::vector<Ref<SceneObject>> controllerButtons() {
  DifficultyController* c = DifficultyController::instance;
  return c ? c->buttons : std::vector<Ref<SceneObject>>{};
}

// A difficulty button and its selection mark, tinted yellow.
void tintButtonAndMark(SceneObject* button) {
  selection::tint(selection::imageOf(button), kYellow);
  selection::tint(selection::imageOf(selection::firstChild(button)), kYellow);
}

}  // namespace

// ---- controller ---------------------------------------------------------------------------------

void DifficultyController::onCreate() {
  instance = this;
  selection::prefs().setInt(kSelectedKey, 0);
  // The map buttons can be tapped before a difficulty is chosen, which is what lets OnClickMapBtns
  // put up its reminder panel.
  for (const Ref<SceneObject>& b : envSelectionBtns) selection::setInteractable(b.get(), true);
}

void DifficultyController::OnClickMapBtns() {
  // The card's own handler does the rest once a difficulty is chosen.
  if (selection::prefs().getInt(kSelectedKey) == 0) selection::show(noDifficultySelectedPanel, true);
}

void DifficultyController::describe(TypeBuilder<DifficultyController>& t) {
  t.staticField("instance", instance.asRef())
      .field("envSelectionScript", &DifficultyController::envSelectionScript)
      .field("buttons", &DifficultyController::buttons)
      .field("noVideoPanel", &DifficultyController::noVideoPanel)
      .field("noDifficultySelectedPanel", &DifficultyController::noDifficultySelectedPanel)
      .field("envSelectionBtns", &DifficultyController::envSelectionBtns)
      .op("OnClickMapBtns", &DifficultyController::OnClickMapBtns);
}

// ---- one difficulty button ----------------------------------------------------------------------

void DifficultyBtnStatus::onCreate() {
  difficultyBtn = object().getBehaviour<Button>();
  // Replaces whatever value the field held. Anything but the exact text "true" counts as locked,
  // and the test is the same for all three names.
  isUnlocked = selection::prefs().getString(kUnlockedPrefix + difficultyName) == "true";
}

void DifficultyBtnStatus::onFirstActive() {
  // Subscribed before the badge is checked, so a button without a badge still answers taps. Such a
  // button does skip the tint below.
  if (Button* b = difficultyBtn.get())
    b->clicked.subscribe(this, "OnClickDifficultyBtn", [this] { OnClickDifficultyBtn(); });
  if (!adImages) return;
  if (isUnlocked) {
    adImages->setActive(false);
    tintButtonAndMark(selection::at(controllerButtons(), index).get());
  } else {
    adImages->setActive(true);
  }
}

void DifficultyBtnStatus::onDestroy() { m_video.end(); }

// An unlocked button is chosen at once. A locked one asks for a video if the network check passes,
// and otherwise shows the no-video panel; neither of these chooses the difficulty.
void DifficultyBtnStatus::OnClickDifficultyBtn() {
  if (isUnlocked) {
    choose();
  } else if (rewarded_request::networkCheck(nullptr)) {
    askForVideo();
  } else {
    if (DifficultyController* c = DifficultyController::instance) selection::show(c->noVideoPanel, true);
    log::info("NoAD");
  }
}

void DifficultyBtnStatus::choose() {
  const std::vector<Ref<SceneObject>> buttons = controllerButtons();
  // The match is by name, not by index: "Normal" is found at k = 1, so the mark under buttons[1]
  // is lit.
  for (int k = 0; k < 3; ++k) {
    if (difficultyName != kNames[k]) continue;
    selection::prefs().setString(kDifficultyKey, difficultyName);
    // All marks go off before the chosen one comes on, so a change of mind never leaves two lit.
    for (const Ref<SceneObject>& b : buttons) selection::show(Ref<SceneObject>(selection::firstChild(b.get())), false);
    SceneObject* mark = selection::firstChild(selection::at(buttons, k).get());
    if (mark) mark->setActive(true);
    selection::tint(selection::imageOf(mark), kYellow);
    break;
  }
  // This runs after the loop whether or not a name matched, and from then on OnClickMapBtns no
  // longer shows its panel.
  selection::prefs().setInt(kSelectedKey, 1);
  if (DifficultyController* c = DifficultyController::instance)
    if (EnvSelection* env = c->envSelectionScript.get()) env->setEnabled(true);  // its set-up runs now
}

void DifficultyBtnStatus::askForVideo() {
  // The index does double duty: it is the button's place in the controller's list and also the
  // placement number passed to the ad plugin.
  video_request::pairForm(m_video, this, &DifficultyBtnStatus::OnClose, &DifficultyBtnStatus::OnComplete, [this] {
    if (AdPlugin* ads = AdPlugin::Instance()) ads->ShowRewardedVideo(index);
  });
  log::info("ShowAd");
}

void DifficultyBtnStatus::OnComplete(AdPlacement) {
  if (!m_video.redeem()) return;
  // Remembered so that OnClose, when it comes after the completion, can grant the reward again.
  isRewarded = true;
  GiveReward();
}

void DifficultyBtnStatus::OnClose() {
  m_video.end();
  // A video closed without a completion grants nothing. After a completion this repeats
  // GiveReward, which changes nothing more, since it writes the same fixed values again.
  if (isRewarded) GiveReward();
}

void DifficultyBtnStatus::GiveReward() {
  // Opens the difficulty; choosing it still takes another tap.
  selection::show(adImages, false);
  // The stored text is what onCreate reads on the next visit; the field below makes the next tap
  // on this visit count as unlocked.
  selection::prefs().setString(kUnlockedPrefix + difficultyName, "true");
  isUnlocked = true;
  // The tint goes to the Hard entry by constant, not to the entry at this button's index.
  tintButtonAndMark(selection::at(controllerButtons(), kHard).get());
}

void DifficultyBtnStatus::describe(TypeBuilder<DifficultyBtnStatus>& t) {
  t.field("difficultyName", &DifficultyBtnStatus::difficultyName)
      .field("index", &DifficultyBtnStatus::index)
      .field("isUnlocked", &DifficultyBtnStatus::isUnlocked)
      .field("adImages", &DifficultyBtnStatus::adImages)
      .property("isRewarded", &DifficultyBtnStatus::rewarded)
      .op("OnClickDifficultyBtn", &DifficultyBtnStatus::OnClickDifficultyBtn)
      .op("OnComplete", &DifficultyBtnStatus::OnComplete)
      .op("OnClose", &DifficultyBtnStatus::OnClose)
      .op("GiveReward", &DifficultyBtnStatus::GiveReward);
}

}  // namespace bd
