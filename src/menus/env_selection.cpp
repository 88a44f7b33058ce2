// SPDX-License-Identifier: Apache-2.0
#include "menus/env_selection.h"

#include "menus/selection_steps.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

namespace bd {

// ---- one card -----------------------------------------------------------------------------------

void EnvData::Initialize(Selected selected, Ref<SceneObject> dialog, Object* owner) {
  // Kept for OnClickAdButton, which subscribes in the screen's name long after this call has
  // returned.
  m_owner = owner;
  // Listeners bound in the scene stay; only those added by code are replaced.
  if (Button* art = artButton.get()) {
    art->clicked.clear();
    // All cards share one owner, so the handler's name has to tell them apart, and the suffix
    // separates the card's two buttons. The handler holds the card's address: the screen's list of
    // cards must not grow or be reordered once they are initialized.
    art->clicked.subscribe(owner, handlerId() + ":art", [this] { OnClickArtButton(); });
  }
  if (Button* ads = adsButton.get()) {
    ads->clicked.clear();
    ads->clicked.subscribe(owner, handlerId() + ":ads", [this] { OnClickAdButton(); });
  }
  onSelected = std::move(selected);
  unlockDialog = std::move(dialog);
  TryEnableAdButton();
}

void EnvData::TryEnableAdButton() {
  Button* ads = adsButton.get();
  if (!ads) return;
  ads->object().setActive(true);  // shown whether or not the card is unlocked
  RefreshAdsText();
}

void EnvData::RefreshAdsText() {
  Text* label = addButtontext.get();
  if (!label) return;
  // With 3 videos needed and 1 watched the label reads "Unlock AD 1/3". The count has no upper
  // limit here, so a fourth video gives "4/3". A need of 0 or less leaves the counter out.
  label->text = adWatchNumberToUnlock <= 0 ? "Unlock AD"
                                           : "Unlock AD " + std::to_string(getAdsWatchedCount()) + "/" +
                                                 std::to_string(adWatchNumberToUnlock);
}

void EnvData::OnClickArtButton() {
  // A second tap on the selected card does nothing until DeSelect clears the flag.
  if (isSelected) return;
  selection::show(selectedGlow, true);
  if (!IsUnlocked()) selection::show(lockAsset, true);
  Select();
}

void EnvData::Select() {
  isSelected = true;
  // The screen answers by deselecting the previous card and setting its Next button.
  if (onSelected) onSelected(this);
  // A locked card leaves the previous environment stored.
  if (IsUnlocked()) DataStorage::Current_Env(id);
}

// Resets the card alone. The screen is not told and goes on holding it as selectedEnv, which
// OnSelectedEnv allows for when the same card is tapped again.
void EnvData::DeSelect() {
  selection::show(lockAsset, false);
  selection::show(selectedGlow, false);
  isSelected = false;
}

// Two sources open a card: the flag set on the record, and the stored 1 that Unlock writes. The
// flag itself is not changed by unlocking.
bool EnvData::IsUnlocked() const { return isUnlocked || selection::prefs().getInt(storageId) == 1; }

// Either way is enough, and a threshold of 0 or less switches that way off. With levelToUnlock 0
// and adWatchNumberToUnlock 3, the level is ignored and the third video opens the card; with both
// at 0 this never returns true.
bool EnvData::CanBeUnlocked() const {
  if (levelToUnlock > 0 && DataStorage::Level() >= levelToUnlock) return true;
  return adWatchNumberToUnlock > 0 && getAdsWatchedCount() >= adWatchNumberToUnlock;
}

void EnvData::Unlock() {
  selection::prefs().setInt(storageId, 1);
  selection::show(unlockDialog, true);
  selection::show(lockAsset, false);
  selection::show(selectedGlow, false);
}

void EnvData::OnClickAdButton() {
  // The card is a record inside the screen: its subscription is bound to the screen by name.
  const Object* owner = m_owner;
  // Copied by value into both functions below, so that the subscription and its removal use the
  // same name after this method has ended.
  const std::string id = handlerId() + ":video";
  using Manager = KestrelAdsManager;
  m_video.request(
      [this, owner, id] { Manager::OnRewardedAdCompletedEvent.subscribe(owner, id, [this] { OnWatchedAdToUnlockMountain(); }); },
      [owner, id] { Manager::OnRewardedAdCompletedEvent.unsubscribe(owner, id); }, video_request::askManager);
}

void EnvData::OnWatchedAdToUnlockMountain() {
  if (!m_video.redeem()) return;
  // The count goes up first because the label, the prize and the unlock check all read it back
  // from the store.
  addAdsWatchedCount();
  RefreshAdsText();
  AddCashPrize();
  // Progress alone never opens a card: the check waits for a video watched for it.
  if (CanBeUnlocked()) Unlock();
  // Clearing the selection lets the next tap through OnClickArtButton again. That tap matters
  // after an unlock: it is what stores the environment and enables the Next button, as Unlock does
  // neither.
  DeSelect();
}

void EnvData::AddCashPrize() {
  const int n = getAdsWatchedCount();
  // The nth video pays entry n - 1: with prizes {100, 200} the first pays 100, the second 200 and
  // the third nothing.
  if (n < 1 || n > static_cast<int>(cashPrizeByAdWatch.size())) return;
  DataStorage::Cash(DataStorage::Cash() + cashPrizeByAdWatch[static_cast<std::size_t>(n - 1)]);
}

int EnvData::getAdsWatchedCount() const { return selection::prefs().getInt(adsCountKey()); }

void EnvData::addAdsWatchedCount() { selection::prefs().setInt(adsCountKey(), getAdsWatchedCount() + 1); }

void EnvData::describe(TypeBuilder<EnvData>& t) {
  t.field("storageId", &EnvData::storageId)
      .field("id", &EnvData::id)
      .field("isUnlocked", &EnvData::isUnlocked)
      .field("artButton", &EnvData::artButton)
      .field("adsButton", &EnvData::adsButton)
      .field("addButtontext", &EnvData::addButtontext)
      .field("selectedGlow", &EnvData::selectedGlow)
      .field("lockAsset", &EnvData::lockAsset)
      .field("adWatchNumberToUnlock", &EnvData::adWatchNumberToUnlock)
      .field("levelToUnlock", &EnvData::levelToUnlock)
      .field("cashPrizeByAdWatch", &EnvData::cashPrizeByAdWatch)
      .property("isSelected", &EnvData::selected)
      .property("unlocked", &EnvData::IsUnlocked)
      .property("adsWatched", &EnvData::getAdsWatchedCount);
}

// ---- the screen ---------------------------------------------------------------------------------

void EnvSelection::onFirstActive() {
  selection::setInteractable(NextBtn, false);
  // The loop must use references, since each card hands out its own address in its handlers; a
  // copy would be gone after the loop step.
  for (EnvData& card : envData) card.Initialize([this](EnvData* e) { OnSelectedEnv(e); }, UnlockDialog, this);
}

void EnvSelection::onDestroy() {
  // The cards' video subscriptions are made in this screen's name and call into its cards, so they
  // end along with it.
  for (EnvData& card : envData) card.endVideo();
}

void EnvSelection::OnSelectedEnv(EnvData* newEnv) {
  // When the same card is selected again it must not be reset, or the glow and flag it has just
  // set would be lost.
  if (selectedEnv && selectedEnv != newEnv) selectedEnv->DeSelect();
  selectedEnv = newEnv;
  // A locked card can be selected and looked at, but the way on stays shut until an unlocked one
  // is selected.
  selection::setInteractable(NextBtn, newEnv && newEnv->IsUnlocked());
}

void EnvSelection::NextButton() { selection::loadRelative(+1); }
void EnvSelection::BackButton() { selection::loadRelative(-1); }
void EnvSelection::AddRewardCash() { DataStorage::Cash(DataStorage::Cash() + selection::kFreeCash); }
void EnvSelection::CloseUnlockDialog() { selection::show(UnlockDialog, false); }

void EnvSelection::describe(TypeBuilder<EnvSelection>& t) {
  t.field("envData", &EnvSelection::envData)
      .field("NextBtn", &EnvSelection::NextBtn)
      .field("UnlockDialog", &EnvSelection::UnlockDialog)
      .property("selectedEnv", &EnvSelection::selectedId)
      .op("NextButton", &EnvSelection::NextButton)
      .op("BackButton", &EnvSelection::BackButton)
      .op("AddRewardCash", &EnvSelection::AddRewardCash)
      .op("CloseUnlockDialog", &EnvSelection::CloseUnlockDialog);
}

}  // namespace bd
