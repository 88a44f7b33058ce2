// SPDX-License-Identifier: Apache-2.0
// A full-screen advert is a screen in front of the game: while it is up the app is paused (the
// mediation network hears so), the level's clock and the bus stand still whatever the player
// holds, and everything goes on when it closes.
#include "app_fixture.h"

#include "level/main_script.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <atomic>

namespace bd::test {
namespace {

// What a player sees of the level: the clock's text and where the bus is.
struct LevelView {
  std::string clock;
  Vec3 bus{0};
  double gameTime = 0;
  bool operator==(const LevelView&) const = default;
};

class AdvertPauseTest : public AppTest, public ::testing::WithParamInterface<std::string> {
 protected:
  // Simple level 1 on Easy, started, with the gas held down.
  void driveLevel() {
    ok("pref set SimpleMode string true");
    ok("pref set CurrentDifficulty string Easy");
    ok("play 5");
    ok("call MainScript.StartGame");
    ok("drive gas=1");
  }
  static LevelView view() {
    MainScript* ms = MainScript::Instance();
    return {ms->CanvasObj.TimeText->text, playerVehicle()->transform().position(), Runtime::get().gameTime()};
  }
  static bool showing(const std::string& kind) { return ad_networks::showingKind() == kind; }
  // Brings the advert of this kind up; the run's first app-open advert comes by itself.
  void bringUp(const std::string& kind) {
    ASSERT_TRUE(stepUntil([] { return showing("app-open"); }, 3));
    if (kind == "app-open") return;
    ASSERT_TRUE(stepUntil([] { return showing(""); }, 6));
    frames(30);
    ok(kind == "interstitial" ? "call KestrelAdsManager.showInterstitialAd" : "call KestrelAdsManager.showRewardedVideoAd");
    ASSERT_TRUE(showing(kind));
  }
};

TEST_P(AdvertPauseTest, TheLevelStandsStillBehindTheAdvertAndGoesOnAfter) {
  driveLevel();
  bringUp(GetParam());
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(AppPause::get().paused());
  EXPECT_TRUE(MediationNetwork::get().applicationPaused());
  EXPECT_EQ(ok("get state.paused").value("value", Json()), true);
  const LevelView atOpen = view();
  const auto frameAtOpen = Runtime::get().frameCount();
  frames(150);  // 2.5 s of the advert's countdown, the gas still held
  EXPECT_EQ(view(), atOpen) << "the clock or the bus moved behind the advert";
  EXPECT_EQ(Runtime::get().frameCount(), frameAtOpen);
  EXPECT_TRUE(showing(GetParam()));

  ASSERT_TRUE(stepUntil([] { return showing(""); }, 16));  // a headless run closes it at its end
  EXPECT_FALSE(AppPause::get().paused());
  EXPECT_FALSE(MediationNetwork::get().applicationPaused());
  frames(90);
  const LevelView after = view();
  EXPECT_NE(after.clock, atOpen.clock);
  EXPECT_GT(glm::length(after.bus - atOpen.bus), 1.0f);
  EXPECT_NEAR(after.gameTime - atOpen.gameTime, 1.5, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdvertPauseTest, ::testing::Values("app-open", "interstitial", "rewarded"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// Counts what each behaviour hears of the app's pause state.
class PauseProbe : public Behaviour {
 public:
  std::vector<bool> heard;
  void onAppPause(bool paused) override { heard.push_back(paused); }
  static void describe(TypeBuilder<PauseProbe>&) {}
};

struct PauseSteps {
  const char* name;
  std::vector<std::string> steps;  // "advert", "advert-gone", "background", "foreground"
  std::vector<bool> heard;         // onAppPause reports
  std::vector<int> appStates;      // what the app-open network's listeners hear (1 foreground)
};

class AppPauseTest : public AppTest, public ::testing::WithParamInterface<PauseSteps> {};

TEST_P(AppPauseTest, EachChangeOfThePausedStateIsReportedOnce) {
  if (!findTypeInfo<PauseProbe>()) Registry::get().add<PauseProbe>("PauseProbe");
  auto* probe = SceneObject::create("Probe")->addBehaviour<PauseProbe>();
  frames(1);
  std::vector<int> states;
  std::mutex m;
  AppStateNotifier::appStateChanged().subscribe(nullptr, "probe", [&](AppState s) {
    std::lock_guard lock(m);
    states.push_back(static_cast<int>(s));
  });
  for (const std::string& step : GetParam().steps) {
    if (step == "advert") AppPause::get().setAdvertShowing(true);
    if (step == "advert-gone") AppPause::get().setAdvertShowing(false);
    if (step == "background") AppPause::get().setInBackground(true);
    if (step == "foreground") AppPause::get().setInBackground(false);
  }
  EXPECT_EQ(probe->heard, GetParam().heard);
  EXPECT_EQ(states, GetParam().appStates);
  AppStateNotifier::appStateChanged().unsubscribe(nullptr, "probe");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AppPauseTest,
    ::testing::Values(
        PauseSteps{"Advert", {"advert", "advert-gone"}, {true, false}, {}},
        PauseSteps{"Background", {"background", "foreground"}, {true, false}, {0, 1}},
        PauseSteps{"BackgroundBehindAnAdvert", {"advert", "background", "foreground", "advert-gone"}, {true, false}, {0, 1}},
        PauseSteps{"AdvertInTheBackground", {"background", "advert", "advert-gone", "foreground"}, {true, false}, {0, 1}},
        PauseSteps{"Repeated", {"background", "background", "advert", "advert"}, {true}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bd::test
