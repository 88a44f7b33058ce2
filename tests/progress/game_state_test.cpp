// SPDX-License-Identifier: Apache-2.0
// The one game state: every class-level name that scene files, action lists and the driver use
// reads and writes it, and one reset brings the whole run back to its start.
#include "../support/game_fixture.h"

#include "ads/kestrel_ads_manager.h"
#include "app/driver.h"
#include "progress/game_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bd {
namespace {

using Json = nlohmann::json;

// Ties one public name to the member behind it. The played value must differ from the start value,
// or neither the write nor the reset would prove anything.
struct Row {
  const char* name;  // as the driver and scene files spell it
  Json played;       // a value it may hold in the middle of a run
  Json start;        // the value a run starts with
  // Reads the member directly, without going through the driver.
  std::function<Json()> inState;
};

class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::registerGame();
    test::resetGameWorld();
  }
  // The game state outlives the test, so the values played here are cleared afterwards as well as
  // before.
  void TearDown() override { test::resetGameWorld(); }
  // A failed lookup is reported with its expression and returns a null value, which equals none of
  // the expected ones.
  Json get(const std::string& expr) {
    Json v;
    Driver::ExprError error;
    EXPECT_TRUE(driver.evaluate(expr, v, error)) << expr << ": " << error.message;
    return v;
  }
  Driver driver;
};

TEST_F(GameStateTest, EveryClassLevelNameIsTheStateAndOneResetRestoresIt) {
  // A reference, not a copy: the closures below have to see each later write and the reset.
  GameState& s = gameState;
  // AutoBraking starts a run as false, although DataStorage::ResetAll() turns it on for a level;
  // the two resets are not the same. play_interstitial is the one flag that starts as true, so its
  // played value is false.
  const Row rows[] = {
      {"DataStorage.current_level", 7, 0, [&] { return Json(s.level.current_level); }},
      {"DataStorage.current_vehicle", 3, 0, [&] { return Json(s.level.current_vehicle); }},
      {"DataStorage.level_complete", true, false, [&] { return Json(s.level.level_complete); }},
      {"DataStorage.Level_Fail", true, false, [&] { return Json(s.level.Level_Fail); }},
      {"DataStorage.IsPause", true, false, [&] { return Json(s.level.IsPause); }},
      {"DataStorage.InBrakezone", true, false, [&] { return Json(s.level.InBrakezone); }},
      {"DataStorage.AutoBraking", true, false, [&] { return Json(s.level.AutoBraking); }},
      {"TimeSystem.time", 42.5, 0.0, [&] { return Json(s.clock.time); }},
      {"TimeSystem.timeFormat", "00:42", "", [&] { return Json(s.clock.timeFormat); }},
      {"TimeSystem.check", true, false, [&] { return Json(s.clock.check); }},
      {"TimeSystem.TotalTime", 180.0, 0.0, [&] { return Json(s.clock.TotalTime); }},
      {"RemoteConfig.is_initialized", true, false, [&] { return Json(s.remote.is_initialized); }},
      {"RemoteConfig.AppOpen", true, false, [&] { return Json(s.remote.AppOpen); }},
      {"RemoteConfig.play_interstitial", false, true, [&] { return Json(s.remote.play_interstitial); }},
      {"RemoteConfig.interstitial_countdown", 45, 0, [&] { return Json(s.remote.interstitial_countdown); }},
      {"PluginsInitialization.isPluginInitialized", true, false, [&] { return Json(s.adverts.isPluginInitialized); }},
      {"PluginsInitialization.isRewarded", true, false, [&] { return Json(s.adverts.isRewarded); }},
      {"PluginsInitialization.isConsent", true, false, [&] { return Json(s.adverts.isConsent); }},
      {"KestrelAdsManager.appKey", "app-key", "", [&] { return Json(s.adverts.appKey); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(get(r.name), r.start) << "a run starts with its start value";
    Driver::ExprError error;
    ASSERT_TRUE(driver.assign(r.name, r.played, error)) << error.message;
    // Compares the member and not get(): a name with storage of its own would read back correctly
    // and still miss the game state.
    EXPECT_EQ(r.inState(), r.played) << "the name writes the game state itself";
  }
  // The handler does nothing because only the number of subscribers is checked. The listener is a
  // local that lives to the end of the test, so it is still there when the reset drops the
  // subscription.
  struct Listener : Behaviour {
    void rewarded() {}
  } listener;
  KestrelAdsManager::OnRewardedAdCompletedEvent.subscribe(&listener, &Listener::rewarded);
  EXPECT_EQ(get("KestrelAdsManager.OnRewardedAdCompletedEventCount"), 1);

  // By now each row holds its played value, so this one call has to restore them all together.
  gameState.reset();

  // Reads through the names again, the way scene files and the driver would see the new run.
  for (const Row& r : rows) EXPECT_EQ(get(r.name), r.start) << r.name;
  EXPECT_EQ(get("KestrelAdsManager.OnRewardedAdCompletedEventCount"), 0) << "the run's handlers go with it";
}

}  // namespace
}  // namespace bd
