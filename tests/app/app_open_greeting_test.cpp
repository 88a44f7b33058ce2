// SPDX-License-Identifier: Apache-2.0
// The app-open advert's house promotion greets the player as the data says: a player who has
// never played is not welcomed back; one who has is.
#include "app_fixture.h"

#include "platform/ads/ad_networks.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

namespace bd::test {
namespace {

struct Greeting {
  const char* label;
  std::vector<std::pair<const char*, int>> stored;  // what the data folder holds at the start
  const char* headline;
};

class AppOpenGreeting : public AppTest, public ::testing::WithParamInterface<Greeting> {};

TEST_P(AppOpenGreeting, TheFirstAppOpenAdvertOfTheRunGreetsThePlayerAsTheDataSays) {
  const Greeting& g = GetParam();
  for (const auto& [key, value] : g.stored) SettingsStore::instance().setInt(key, value);
  ok("scene 0");
  ASSERT_TRUE(stepUntil([] { return ad_networks::showingKind() == "app-open"; }, 5));
  SceneObject* headline = findObject("Advert Overlay/Panel/Promotion/Headline");
  ASSERT_NE(headline, nullptr);
  EXPECT_EQ(headline->getBehaviour<Text>()->text, g.headline);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppOpenGreeting,
    ::testing::Values(Greeting{"NeverPlayed", {}, "All aboard!"},
                      Greeting{"AnsweredTheConsentQuestion", {{"UserConsent", 1}, {"NoAdsAllow", 0}}, "Welcome back!"},
                      Greeting{"PaidTheWelcomeCash", {{"UserConsent", 1}, {"NoAdsAllow", 0}, {"initReward", 1}},
                               "Welcome back!"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace bd::test
