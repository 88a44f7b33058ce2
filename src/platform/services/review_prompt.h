#pragma once
// SPDX-License-Identifier: Apache-2.0
// The in-app review prompt: a small platform dialog asking the player to rate the game. "Rate"
// opens the configured store link, "Not now" closes it. The game only asks it to show; the dialog
// is built from UI model objects the first time it is shown.
#include "platform/core/registry.h"

#include <string>

namespace bd {

class Button;

class ReviewPrompt : public Behaviour {
 public:
  std::string storeLink;  // opened by "Rate"
  int sortingOrder = 900;  // draws above the game's screens

  // The prompt of the loaded scenes, or null when there is none.
  static ReviewPrompt* find();

  // Shows the dialog (again, if it was closed).
  void show();
  bool visible() const;
  int timesShown() const { return m_shown; }
  // The dialog's two buttons, for the driver and the tests (null until first shown).
  Button* rateButton() const;
  Button* notNowButton() const;

  void onDestroy() override;
  static void describe(TypeBuilder<ReviewPrompt>& t);

 private:
  void build();
  void rate();
  void close();
  Ref<SceneObject> m_dialog;
  Ref<Button> m_rate;
  Ref<Button> m_notNow;
  int m_shown = 0;
};

}  // namespace bd
