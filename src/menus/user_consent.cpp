// SPDX-License-Identifier: Apache-2.0
#include "menus/user_consent.h"

#include "ads/ad_plugin.h"
#include "ads/plugins_initialization.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"

namespace bd {

namespace {

// Turns the consent answer into two stored settings and an advert start, then leads on to the main
// menu. A stored answer is read back in onActivate, while a new one comes through Ok or No into
// answer. Both paths start the adverts and hide the panel, and it is the hiding that schedules the
// scene load in onDeactivate. LoadScene reaches the same scene through a routine of its own.
constexpr int kMainMenuIndex = 1;

void startAdverts(bool consent) {
  if (AdPlugin* ads = AdPlugin::Instance()) ads->initialize(consent);
}

}  // namespace

// A refusal writes just kNoAdsKey, so testing kConsentKey alone would ask that player again at
// each start.
bool UserConsent::answered() { return SettingsStore::instance().getInt(kConsentKey) == 1 || SettingsStore::instance().hasKey(kNoAdsKey); }

void UserConsent::onActivate() {
  // Only a player who has not answered yet is asked.
  if (!answered()) return;
  object().setActive(false);
  startAdverts(SettingsStore::instance().getInt(kNoAdsKey) != 1);
}

void UserConsent::onDeactivate() {
  // A delayed call, not a routine: it runs although the panel is hidden by then.
  invoke(LoadingWaitTime, [this] { LoadMainScene(); }, "LoadMainScene");
}

void UserConsent::answer(bool consent) {
  PluginsInitialization::isConsent = true;
  startAdverts(consent);
  object().setActive(false);
  if (consent) {
    SettingsStore::instance().setInt(kConsentKey, 1);
    // onActivate decides from this key on later starts, so consent must overwrite a 1 left by an
    // earlier refusal.
    SettingsStore::instance().setInt(kNoAdsKey, 0);
  } else {
    SettingsStore::instance().setInt(kNoAdsKey, 1);
  }
}

void UserConsent::Ok() { answer(true); }
void UserConsent::No() { answer(false); }

void UserConsent::PrivacyPolicy() { OpenLinks(Policy); }

void UserConsent::OpenLinks(int policy) {
  // With seven links, 0 to 6 pick a link, while -1 or 7 passes an empty string instead of reading
  // outside the vector.
  const bool known = policy >= 0 && policy < static_cast<int>(PrivacyPolicyLinks.size());
  Device::openLink(known ? PrivacyPolicyLinks[static_cast<std::size_t>(policy)] : std::string());
}

void UserConsent::LoadMainScene() { SceneManager::get().loadScene(kMainMenuIndex); }

void UserConsent::describe(TypeBuilder<UserConsent>& t) {
  t.field("Policy", &UserConsent::Policy)
      .field("LoadingWaitTime", &UserConsent::LoadingWaitTime)
      .field("PrivacyPolicyLinks", &UserConsent::PrivacyPolicyLinks)
      .op("Ok", &UserConsent::Ok)
      .op("No", &UserConsent::No)
      .op("PrivacyPolicy", &UserConsent::PrivacyPolicy)
      .op("OpenLinks", &UserConsent::OpenLinks)
      .op("LoadMainScene", &UserConsent::LoadMainScene);
}

Routine LoadScene::loadAfterWait() {
  co_await waitSeconds(kWaitSeconds);
  SceneManager::get().loadScene(kMainMenuIndex);
}

void LoadScene::LoadNextScene() { startRoutine(loadAfterWait()); }

void LoadScene::describe(TypeBuilder<LoadScene>& t) { t.op("LoadNextScene", &LoadScene::LoadNextScene); }

}  // namespace bd
