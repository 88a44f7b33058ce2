// SPDX-License-Identifier: Apache-2.0
#include "menus/mode_selection.h"

#include "menus/selection_steps.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

#include <string>

namespace bd {

namespace {

constexpr const char* kAdsWatchedKey = "numberOfAdsWatched";
constexpr const char* kSimpleModeKey = "SimpleMode";

// "SimpleMode" as the gameplay scene reads it: "true" for mode 0, "false" for mode 1.
void storeSimpleMode(int mode) {
  if (mode == 0) SettingsStore::instance().setString(kSimpleModeKey, "true");
  if (mode == 1) SettingsStore::instance().setString(kSimpleModeKey, "false");
}

}  // namespace

void ModeSelection::onFirstActive() { RefreshData(); }

void ModeSelection::onFrame() {
  // Starting from 0, a player with cash gets a second refresh on the first frame.
  const int cash = DataStorage::Cash();
  if (cash == lastCash) return;
  RefreshData();
  lastCash = cash;
}

void ModeSelection::onDestroy() {
  m_unlockVideo.end();
  m_cashVideo.end();
}

bool ModeSelection::stairsOpen() {
  return DataStorage::Mode2Availability() != 0 || getAdsWatched() >= numberOfAdsToWatch;
}

void ModeSelection::RefreshData() {
  selection::show(CashUnlock, DataStorage::Cash() >= cashToUnlockLevel);
  UpdateButtonText();
  CommonFunctionality(DataStorage::CurrentMode());
  selection::show(LockDialuge, false);
  if (!stairsOpen()) {
    selection::setInteractable(selection::at(ModeButtons, 1), false);
    selection::show(StairsLock, true);
  } else {
    selection::show(StairsLock, false);
  }
}

void ModeSelection::UpdateButtonText() {
  if (Text* label = adUnlockText.get())
    label->text = "Unlock AD " + std::to_string(getAdsWatched()) + "/" + std::to_string(numberOfAdsToWatch);
}

void ModeSelection::CommonFunctionality(int ID) {
  // The current mode's button is the one that cannot be pressed; its glow shows.
  for (int i = 0; i < static_cast<int>(ModeButtons.size()); ++i) {
    selection::setInteractable(ModeButtons[static_cast<std::size_t>(i)], i != ID);
    selection::show(selection::at(Glow, i), i == ID);
  }
  DataStorage::CurrentMode(ID);
}

void ModeSelection::ButtonControl(int ID) {
  storeSimpleMode(ID);
  CommonFunctionality(ID);
  selection::loadRelative(+1);
}

void ModeSelection::NextButton() {
  // The mode shown as chosen must also reach the gameplay scene's clock: a player who never tapped
  // a mode button (the first run, where mode 0 is already chosen) would otherwise carry no
  // "SimpleMode" and get no time allowance at all.
  storeSimpleMode(DataStorage::CurrentMode() == 0 ? 0 : 1);
  selection::loadRelative(+1);
}

void ModeSelection::BackButton() { selection::loadRelative(-1); }

void ModeSelection::LockButton(bool action) { selection::show(LockDialuge, action); }

void ModeSelection::OnClickUnlockByCash() {
  const int cash = DataStorage::Cash();
  if (cash < cashToUnlockLevel) return;
  DataStorage::Cash(cash - cashToUnlockLevel);
  UnlockStairs();  // the per-frame cash watch redraws the screen on the next frame
}

void ModeSelection::UnlockStairs() { DataStorage::Mode2Availability(1); }

void ModeSelection::OnClickUnlockByAd() {
  video_request::completionForm(m_unlockVideo, this, &ModeSelection::OnWatchedUnlockModeAd, video_request::askManager);
}

void ModeSelection::OnWatchedUnlockModeAd() {
  if (!m_unlockVideo.redeem()) return;
  DataStorage::Cash(DataStorage::Cash() + cashToEarnAfterEveryAd);
  setAdWatched();
  RefreshData();
}

void ModeSelection::freecashclick() {
  video_request::completionForm(m_cashVideo, this, &ModeSelection::AddRewardCash, video_request::askManager);
}

void ModeSelection::AddRewardCash() {
  if (!m_cashVideo.redeem()) return;
  DataStorage::Cash(DataStorage::Cash() + selection::kFreeCash);
  RefreshData();
}

int ModeSelection::getAdsWatched() { return SettingsStore::instance().getInt(kAdsWatchedKey); }

void ModeSelection::setAdWatched() {
  // Keeps counting after mode 1 has opened; every such video still pays.
  SettingsStore::instance().setInt(kAdsWatchedKey, getAdsWatched() + 1);
}

void ModeSelection::describe(TypeBuilder<ModeSelection>& t) {
  t.field("ModeButtons", &ModeSelection::ModeButtons)
      .field("Glow", &ModeSelection::Glow)
      .field("cashToUnlockLevel", &ModeSelection::cashToUnlockLevel)
      .field("cashToEarnAfterEveryAd", &ModeSelection::cashToEarnAfterEveryAd)
      .field("numberOfAdsToWatch", &ModeSelection::numberOfAdsToWatch)
      .field("StairsLock", &ModeSelection::StairsLock)
      .field("LockDialuge", &ModeSelection::LockDialuge)
      .field("CashUnlock", &ModeSelection::CashUnlock)
      .field("adUnlockText", &ModeSelection::adUnlockText)
      .property("lastCash", &ModeSelection::lastCashSeen)
      .op("ButtonControl", &ModeSelection::ButtonControl)
      .op("NextButton", &ModeSelection::NextButton)
      .op("BackButton", &ModeSelection::BackButton)
      .op("LockButton", &ModeSelection::LockButton)
      .op("OnClickUnlockByCash", &ModeSelection::OnClickUnlockByCash)
      .op("OnClickUnlockByAd", &ModeSelection::OnClickUnlockByAd)
      .op("OnWatchedUnlockModeAd", &ModeSelection::OnWatchedUnlockModeAd)
      .op("freecashclick", &ModeSelection::freecashclick)
      .op("AddRewardCash", &ModeSelection::AddRewardCash)
      .op("UnlockStairs", &ModeSelection::UnlockStairs)
      .op("RefreshData", &ModeSelection::RefreshData)
      .op("UpdateButtonText", &ModeSelection::UpdateButtonText)
      .op("CommonFunctionality", &ModeSelection::CommonFunctionality)
      .op("getAdsWatched", &ModeSelection::getAdsWatched)
      .op("setAdWatched", &ModeSelection::setAdWatched);
}

}  // namespace bd
