#pragma once
// SPDX-License-Identifier: Apache-2.0
// Notices: a short line over everything on screen for a few seconds of real time, for what the
// player must know when the game starts (their progress cannot be saved, or damaged progress was
// set aside) or when saving stops and starts again during a run (a full disk). A notice lives in a canvas of its own that survives scene loads, drawn above every
// other canvas, and goes away by itself; it does not take taps from the game below.
#include "platform/core/behaviour.h"
#include "platform/core/registry.h"
#include "platform/store/settings_store.h"

#include <string>

namespace bd {

class EnginePart;

// Counts the notice down and removes its object when the time is up.
class PlatformNotice : public Behaviour {
 public:
  std::string text;
  float seconds = 6.0f;  // of real time left: a paused game still sees it go
  void onFrame() override;
  static void describe(TypeBuilder<PlatformNotice>& t);
};

// Shows `text` for `seconds` of real time; a newer notice replaces one still showing.
PlatformNotice* showNotice(const std::string& text, float seconds = 6.0f);

// What the player is told about the settings store after it opened, empty when all is well.
std::string settingsNoticeText(SettingsStore::Condition condition);
// Shows that notice, if the store's condition calls for one (the app's start-up).
void showSettingsNotice();
// What the player is told when saving stops during a run (a full disk, a failing file) and when
// it works again; empty for no problem.
std::string savingNoticeText(SettingsStore::SavingProblem problem, SettingsStore::SavingProblem before);
// Shows that notice when the store's saving problem changed since the last call (the app calls it
// after every frame's commit).
void watchSaving();
// What watchSaving last saw, made by the engine.
EnginePart noticeEnginePart();

}  // namespace bd
