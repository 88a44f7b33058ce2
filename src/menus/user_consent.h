#pragma once
// SPDX-License-Identifier: Apache-2.0
// The start-up scene: the advert consent question and the way on to the main menu.
//
// UserConsent sits on the consent panel. A player who has answered before ("UserConsent" is 1 or
// "NoAdsAllow" is set) never sees it: the panel hides itself the moment it is shown and the
// advert facade starts with the stored answer. A new player sees the question with `Ok`, `No` and
// the privacy-policy link; an answer is stored and hides the panel. Each time the panel hides, the
// main menu loads `LoadingWaitTime` seconds of game time later.
//
// LoadScene.LoadNextScene() loads the main menu 5 seconds of game time after it is called (for a
// control or an animation of the start-up scene that wants it).
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace bd {

class UserConsent : public Behaviour {
 public:
  int Policy = 0;               // index into PrivacyPolicyLinks: one link per publisher identity
  float LoadingWaitTime = 5.0f;  // seconds of game time before the main menu loads
  std::vector<std::string> PrivacyPolicyLinks;  // the seven privacy-policy links

  static constexpr const char* kConsentKey = "UserConsent";
  static constexpr const char* kNoAdsKey = "NoAdsAllow";
  // The player has answered the question (in this run or an earlier one).
  static bool answered();

  void Ok();
  void No();
  void PrivacyPolicy();
  void OpenLinks(int policy);
  void LoadMainScene();

  void onActivate() override;
  void onDeactivate() override;
  static void describe(TypeBuilder<UserConsent>& t);

 private:
  void answer(bool consent);
};

class LoadScene : public Behaviour {
 public:
  static constexpr float kWaitSeconds = 5.0f;  // game time
  void LoadNextScene();
  static void describe(TypeBuilder<LoadScene>& t);

 private:
  Routine loadAfterWait();
};

}  // namespace bd
