// SPDX-License-Identifier: Apache-2.0
// The objects kept across scene loads are one of a kind: however often the start-up scene is
// loaded, the run holds what one load left, and the copies that later loads brought are gone with
// their handlers.
#include "app_fixture.h"

#include "platform/ads/ad_overlay.h"
#include "platform/ads/app_open_network.h"
#include "platform/ads/mediation_network.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/services/push_service.h"
#include "progress/game_state.h"

#include <string>
#include <utility>
#include <vector>

namespace bd::test {
namespace {

// What the run holds after a load and a few frames: the kept objects by name, everything they
// hold, the behaviours and routines at work, and the handlers of every process-wide event.
struct Leftovers {
  std::vector<std::string> kept;
  std::size_t keptObjects = 0;
  std::size_t frameHooks = 0;
  std::size_t routines = 0;
  std::vector<std::pair<std::string, std::size_t>> handlers;
};

Leftovers leftovers() {
  Leftovers l;
  const Scene& persistent = *SceneManager::get().persistentScene();
  for (const auto& root : persistent.roots()) l.kept.push_back(root->name());
  l.keptObjects = persistent.objectCount();
  l.frameHooks = Runtime::get().frameListSize();
  l.routines = Runtime::get().liveRoutineCount();
  const MediationNetwork& n = MediationNetwork::get();
  l.handlers = {
      {"mediation: SDK initialised", n.onSdkInitializationCompletedEvent.count()},
      {"mediation: banner loaded", n.onBannerAdLoadedEvent.count()},
      {"mediation: banner load failed", n.onBannerAdLoadFailedEvent.count()},
      {"mediation: interstitial ready", n.onInterstitialAdReadyEvent.count()},
      {"mediation: interstitial closed", n.onInterstitialAdClosedEvent.count()},
      {"mediation: rewarded closed", n.onRewardedVideoAdClosedEvent.count()},
      {"mediation: rewarded", n.onRewardedVideoAdRewardedEvent.count()},
      {"mediation: rewarded availability", n.onRewardedVideoAvailabilityChangedEvent.count()},
      {"mediation: impression", n.onImpressionSuccessEvent.count()},
      {"rewarded video completed", GameState::rewardedAdCompleted.count()},
      {"push messages", PushService::get().messageReceived.count()},
      {"push token", PushService::get().tokenHandlerCount()},
      {"low memory", Device::lowMemory().count()},
      {"advert on screen", FullScreenAdvert::showingChanged().count()},
      {"app state", AppStateNotifier::appStateChanged().count()},
  };
  return l;
}

class KeptObjectsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Nothing from outside: no advert comes up and no fetch answers between the loads.
    ok("ads fill off");
    ok("device network off");
  }
  // The start-up scene loaded again as the game loads it, with the frames its objects start in.
  void loadStartUp() {
    ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0)));
    frames(10);
  }
};

TEST_F(KeptObjectsTest, AThousandLoadsOfTheStartUpSceneLeaveWhatOneLeft) {
  frames(10);
  const Leftovers once = leftovers();
  ASSERT_FALSE(once.kept.empty());
  for (int i = 1; i < 1000; ++i) loadStartUp();
  const Leftovers after = leftovers();
  EXPECT_EQ(after.kept, once.kept);
  EXPECT_EQ(after.keptObjects, once.keptObjects);
  EXPECT_EQ(after.frameHooks, once.frameHooks);
  EXPECT_EQ(after.routines, once.routines);
  EXPECT_EQ(after.handlers, once.handlers);
}

TEST_F(KeptObjectsTest, EveryKeptObjectIsOneOfAKindAndACopySaysItLeft) {
  frames(10);
  log::clearMemory();
  loadStartUp();
  // Every kept type of the start-up scene brought a copy, and every copy went.
  for (const char* type : {"DataStorage", "AdPlugin", "KestrelAdsManager", "AppOpenAdManager", "RemoteConfig",
                           "XPromotion", "CPPluginInitializer", "MediationEventManager", "LowMemory"}) {
    const TypeInfo* info = Registry::get().find(type);
    ASSERT_NE(info, nullptr) << type;
    std::size_t live = 0;
    for (Scene* s : SceneManager::get().loadedScenes())
      s->forEachObject([&](SceneObject& o) {
        for (const auto& b : o.behaviours())
          if (info->matches(b.get())) ++live;
      });
    EXPECT_EQ(live, 1u) << type;
  }
  EXPECT_TRUE(log::contains("Destroy duplicate instance"));
}

}  // namespace
}  // namespace bd::test
