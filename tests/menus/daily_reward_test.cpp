// SPDX-License-Identifier: Apache-2.0
// The main menu's daily prizes: the prize table, a claim through the calendar, the calendar's
// panel in front of the main panel, and the double button with its video.
#include "menu_fixture.h"

#include "ads/ad_plugin.h"
#include "ads/kestrel_ads_manager.h"
#include "menus/main_menu.h"
#include "menus/x2_button.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/mediation_network.h"
#include "platform/device/device.h"
#include "platform/services/calendar/daily_reward_calendar.h"
#include "progress/data_storage.h"

namespace bd {
namespace {

using test::MenuTest;

constexpr const char* kBox = "Calendar/CalendarPanel/CalendarBox";
const std::string kClaim = std::string(kBox) + "/ClaimButton";
const std::string kDouble = std::string(kBox) + "/X2/DoubleButton";
const std::string kClose = std::string(kBox) + "/CloseButton";

class DailyRewardTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    AdNetworkSettings::setAppOpenSeconds(0.1);
    AdNetworkSettings::setRewardedSeconds(0.5);
    store().setInt("initReward", 1);  // no welcome panel in front
    Device::overrideDate("2024-05-10");
  }
  // The main menu with `claimed` days of the round already claimed (the last one yesterday).
  void openWithClaimed(int claimed) {
    store().setInt(DailyRewardCalendar::kClaimedKey, claimed);
    if (claimed > 0) store().setString(DailyRewardCalendar::kDateKey, "2024-05-09");
    openMainMenu();
  }
  static DailyRewardCalendar& calendar() { return behaviour<DailyRewardCalendar>("Calendar"); }
  static x2Button& doubler() { return behaviour<x2Button>(std::string(kBox) + "/X2"); }
  // Waits for the mediation network to have a rewarded video ready.
  static void videoReady() {
    for (int i = 0; i < 600 && !MediationNetwork::get().isRewardedVideoAvailable(); ++i) frames(1);
    ASSERT_TRUE(MediationNetwork::get().isRewardedVideoAvailable());
  }
  // Lets a shown video count down and close by itself (headless), with its events.
  static void watchToTheEnd() {
    for (int i = 0; i < 600 && FullScreenAdvert::showing(); ++i) frames(1);
    ASSERT_FALSE(FullScreenAdvert::showing());
  }
};

TEST_F(DailyRewardTest, ThePrizeTablePaysCashOrABus) {
  openWithClaimed(0);
  struct Case {
    int day, amount;
    int cash;      // added
    int bus;       // becomes owned, -1: none
  };
  const Case cases[] = {{1, 100, 100, -1}, {3, 150, 150, -1}, {5, 250, 250, -1}, {7, 500, 500, -1},
                        {2, 999, 0, 3},    {4, 999, 0, 3},    {6, 999, 0, 5},    {8, 999, 0, 7},
                        {9, 500, 0, -1},   {0, 500, 0, -1},   {-3, 500, 0, -1}};
  for (const Case& c : cases) {
    DataStorage::Cash(1000);
    for (int v = 0; v <= 8; ++v) DataStorage::VehicleStatus(v, v == 0 || v == 2 ? 1 : 0);
    DataStorage::VehicleStatus(1, c.day == 9 ? 1 : 0);  // the log line reports bus 1's flag
    log::clearMemory();
    MainMenu::Instance()->DailyRewardControll(c.day, c.amount);
    EXPECT_EQ(DataStorage::Cash(), 1000 + c.cash) << "day " << c.day;
    for (int v = 0; v <= 8; ++v)
      EXPECT_EQ(DataStorage::VehicleStatus(v), v == 0 || v == 2 || v == c.bus || (v == 1 && c.day == 9) ? 1 : 0)
          << "day " << c.day << " bus " << v;
    EXPECT_TRUE(log::contains("Day: " + std::to_string(c.day) + " status: " + (c.day == 9 ? "1" : "0"))) << c.day;
  }
}

TEST_F(DailyRewardTest, TheCalendarHidesTheMainPanelWhileItIsOpen) {
  openWithClaimed(0);
  EXPECT_TRUE(calendar().IsOpen()) << "a day is waiting: the calendar opens by itself";
  EXPECT_FALSE(shown("Canvas/MainMenuPanal"));
  ASSERT_TRUE(press(kClose));
  EXPECT_TRUE(shown("Canvas/MainMenuPanal"));
  ASSERT_TRUE(press("Canvas/MainMenuPanal/DailyButton"));
  EXPECT_TRUE(calendar().IsOpen());
  EXPECT_FALSE(shown("Canvas/MainMenuPanal"));

  // Once today's day is claimed, the next opening leaves the calendar closed.
  ASSERT_TRUE(press(kClaim));
  load(1);
  frames(1);
  EXPECT_FALSE(calendar().IsOpen());
  EXPECT_TRUE(shown("Canvas/MainMenuPanal"));
}

TEST_F(DailyRewardTest, ACashDayOffersTheDoubleAndAVideoPaysItOnce) {
  struct Case {
    RewardEventOrder order;
    int cashAfterVideo;  // the day pays 150; the double another 150 when the reward is heard
  };
  const Case cases[] = {{RewardEventOrder::RewardThenClose, 300}, {RewardEventOrder::CloseThenReward, 150},
                        {RewardEventOrder::CloseOnly, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(AdNetworkSettings::rewardOrderName(c.order));
    TearDown();
    SetUp();
    AdNetworkSettings::setRewardOrder(c.order);
    openWithClaimed(2);
    videoReady();
    ASSERT_EQ(calendar().WaitingDay(), 3);
    ASSERT_EQ(calendar().Reward(3)->amount, 150);
    EXPECT_FALSE(shown(kDouble));
    ASSERT_TRUE(press(kClaim));
    EXPECT_EQ(DataStorage::Cash(), 150);
    ASSERT_TRUE(shown(kDouble)) << "a cash day offers the double";

    ASSERT_TRUE(press(kDouble));
    ASSERT_TRUE(FullScreenAdvert::showing());
    press(kDouble);  // a second tap on the button under the video asks for nothing more
    EXPECT_EQ(MediationNetwork::get().shownCount("rewarded"), 1);
    watchToTheEnd();
    EXPECT_EQ(DataStorage::Cash(), c.cashAfterVideo);
    EXPECT_FALSE(calendar().IsOpen()) << "the video's close closes the calendar";
    EXPECT_TRUE(shown("Canvas/MainMenuPanal"));

    // Another control's video later pays the day nothing more.
    MediationNetwork::get().loadRewardedVideo();
    videoReady();
    KestrelAdsManager::instance->showRewardedVideoAd();
    watchToTheEnd();
    EXPECT_EQ(DataStorage::Cash(), c.cashAfterVideo);
  }
}

TEST_F(DailyRewardTest, ABusDayOffersNoDoubleAndGivesTheBusOnce) {
  openWithClaimed(1);
  ASSERT_TRUE(press(kClaim));
  EXPECT_FALSE(shown(kDouble));
  EXPECT_EQ(DataStorage::VehicleStatus(3), 1);
  EXPECT_EQ(DataStorage::Cash(), 0);
  // Day 4 gives the same bus: nothing new.
  Device::overrideDate("2024-05-12");
  store().setInt(DailyRewardCalendar::kClaimedKey, 3);
  frames(1);
  ASSERT_TRUE(press(kClaim));
  EXPECT_EQ(DataStorage::VehicleStatus(3), 1);
  EXPECT_EQ(DataStorage::Cash(), 0);
  EXPECT_FALSE(shown(kDouble));
}

TEST_F(DailyRewardTest, ADoubleWhoseVideoNeverCamePaysForNoOtherVideo) {
  openWithClaimed(0);
  videoReady();
  ASSERT_TRUE(press(kClaim));  // day 1: 100
  AdNetworkSettings::setFill(false);
  // No video is ready: spend the one that is on another request first.
  KestrelAdsManager::instance->showRewardedVideoAd();
  watchToTheEnd();
  ASSERT_FALSE(MediationNetwork::get().isRewardedVideoAvailable());
  const int cash = DataStorage::Cash();
  ASSERT_TRUE(press(kDouble));
  EXPECT_FALSE(FullScreenAdvert::showing()) << "nothing to show";
  EXPECT_FALSE(doubler().videoPending());

  // A later video asked for by another control pays the double nothing.
  AdNetworkSettings::setFill(true);
  MediationNetwork::get().loadRewardedVideo();
  videoReady();
  KestrelAdsManager::instance->showRewardedVideoAd();
  watchToTheEnd();
  EXPECT_EQ(DataStorage::Cash(), cash);
  EXPECT_TRUE(calendar().IsOpen()) << "and it closes nothing";
}

}  // namespace
}  // namespace bd
