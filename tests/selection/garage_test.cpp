// SPDX-License-Identifier: Apache-2.0
// The garage: paging and its wrap, buying at the price, upgrades and their bars, try-for-free,
// leaving by mode, and the free-cash buttons (one video pays 1000 once).
#include "selection_fixture.h"

#include "menus/bus_selection.h"
#include "menus/free_cash_button.h"
#include "platform/ads/mediation_network.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

#include <cmath>

namespace bd::test {
namespace {

// Every test begins in the garage scene. Most of them set the store directly, show a bus and then
// compare the controls on screen with the stored state.
class Garage : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // Stops here when the base fixture failed, since its fatal assertion ends only its own SetUp.
    if (HasFatalFailure()) return;
    open("Selection");
  }
  static BusSelection& garage() { return *findObjectOfType<BusSelection>(); }
  // Selects by number through the garage itself, then runs one frame so that the controls have
  // caught up before a test reads them.
  static void show(int bus) {
    garage().BusSelect(bus);
    frames(1);
  }
  // This is the amount asked for, which may exceed 1; drawnFill is the amount the image shows.
  static float fill(const char* bar) {
    return imageOf(std::string("Canvas/Stats/") + bar + "/Fill").fillAmount();
  }
  // The bars need time to reach a new figure, so a test waits here before reading them and then
  // allows a difference of 0.005.
  static void settleBars() { seconds(3); }
};

TEST_F(Garage, ShowsTheNineBusesAtTheirPricesAndFigures) {
  // The rows are filled by position, so the order of these fields has to match the table. Price 0
  // belongs to buses 0 and 2, which are owned from the start.
  struct Bus {
    int price, speed, power, charge, upgrade;
  };
  const Bus buses[] = {{0, 40, 45, 50, 500},       {1500, 55, 35, 40, 600}, {0, 35, 55, 60, 800},
                       {3000, 45, 50, 55, 900},    {4500, 50, 55, 60, 1000}, {6000, 60, 60, 85, 1200},
                       {8000, 70, 65, 65, 1500},   {10000, 55, 80, 70, 1800}, {12000, 65, 70, 60, 2000}};
  // Fatal on purpose: the loop below indexes nine buses and would go past the end of a shorter
  // list.
  ASSERT_EQ(garage().busCount(), 9);
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    const Bus& b = buses[n];
    EXPECT_EQ(garage().priceOf(n), b.price);
    const specification s = garage().specOf(n);
    EXPECT_EQ(s.speed, b.speed);
    EXPECT_EQ(s.Power, b.power);
    EXPECT_EQ(s.ChargeCapacity, b.charge);
    EXPECT_EQ(s.UpgradePrice, b.upgrade);
    show(n);
    EXPECT_EQ(textOf("Canvas/BuyButton/PriceFrame/TrainPrice"), std::to_string(b.price) + "$");
    // The camera stands at the bus's own viewpoint, and the bus is in front of it.
    const Transform& cam = object("Main Camera").transform();
    const Transform& view = object("Viewpoints/View " + std::to_string(n)).transform();
    EXPECT_LT(glm::length(cam.position() - view.position()), 1e-4f);
    const Vec3 toBus = object("Buses/Bus " + std::to_string(n)).transform().position() - cam.position();
    // Both vectors have length 1, so the dot product is the cosine of the angle between them;
    // above 0.9 means the bus is within about 26 degrees of the view's centre.
    EXPECT_GT(glm::dot(glm::normalize(toBus), cam.forward()), 0.9f);
  }
}

TEST_F(Garage, PagingWrapsAtBothEnds) {
  struct Case {
    int from, change, to;
  };
  // Change 0 pages forward and 1 pages back, so 8 goes on to 0 and 0 back to 8. Another value,
  // such as 7, leaves the bus as it is.
  for (const Case c : {Case{8, 0, 0}, Case{0, 1, 8}, Case{3, 0, 4}, Case{3, 1, 2}, Case{3, 7, 3}}) {
    show(c.from);
    garage().BusChange(c.change);
    EXPECT_EQ(garage().bus_select, c.to) << c.from << " changed by " << c.change;
  }
  // A number out of range goes to the opposite end and is not taken modulo 9: 12 gives 0, not 3,
  // and -3 gives 8, not 6.
  show(12);
  EXPECT_EQ(garage().bus_select, 0) << "beyond the last bus";
  show(-3);
  EXPECT_EQ(garage().bus_select, 8) << "before the first bus";
}

TEST_F(Garage, ABusIsBoughtWithAtLeastItsPrice) {
  struct Case {
    int bus, cash, cashAfter;
    bool bought;
  };
  // The cases are the exact price, one below it (2999 of 3000) and more than enough, where 5000 -
  // 4500 leaves 500.
  for (const Case c : {Case{1, 1500, 0, true}, Case{3, 2999, 2999, false}, Case{4, 5000, 500, true}}) {
    SCOPED_TRACE(c.bus);
    // The cash has to be set before the bus is shown, because the state of the buy button is
    // worked out from the balance.
    DataStorage::Cash(c.cash);
    show(c.bus);
    EXPECT_EQ(buttonOf("Canvas/BuyButton/BuyB").interactable, c.bought);
    EXPECT_EQ(object("Canvas/BuyButton/BuyB").getBehaviour<Animator>()->enabled(), c.bought);
    // Called directly rather than through the button, so the second case shows that Buy itself
    // refuses when the cash is short, even if a disabled button is bypassed.
    garage().Buy();
    EXPECT_EQ(DataStorage::VehicleStatus(c.bus), c.bought ? 1 : 0);
    EXPECT_EQ(DataStorage::Cash(), c.cashAfter);
    if (c.bought) {
      EXPECT_EQ(textOf("Canvas/Cash/Totalcash"), std::to_string(c.cashAfter) + "$");
    }
    EXPECT_EQ(shown("Canvas/Next"), c.bought);
    EXPECT_EQ(shown("Canvas/BuyButton"), !c.bought);
  }
}

TEST_F(Garage, OwnedAndUpgradedBusesShowTheirOwnControls) {
  // Bus 5 is made owned and upgraded in the store, which gives the table its third state beside
  // owned (0 and 2) and locked (1).
  DataStorage::VehicleStatus(5, 1);
  DataStorage::UpgradeStatus(5, 1);
  struct Case {
    int bus;
    bool next, tryForFree, buy, lock, upgrade;
  };
  // A locked bus offers the video, the price and the lock; an owned one offers Next, and the
  // upgrade too until it has been bought.
  for (const Case c : {Case{0, true, false, false, false, true}, Case{1, false, true, true, true, false},
                       Case{2, true, false, false, false, true}, Case{5, true, false, false, false, false}}) {
    SCOPED_TRACE(c.bus);
    show(c.bus);
    EXPECT_EQ(shown("Canvas/Next"), c.next);
    EXPECT_EQ(buttonOf("Canvas/Next").interactable, c.next);
    EXPECT_EQ(shown("Canvas/TryForFreeBtn"), c.tryForFree);
    EXPECT_EQ(shown("Canvas/BuyButton"), c.buy);
    EXPECT_EQ(shown("Canvas/LockImg"), c.lock);
    EXPECT_EQ(shown("Canvas/UpgradeButton"), c.upgrade);
  }
}

TEST_F(Garage, BarsGoToTheBusFiguresPlusTenWhenUpgraded) {
  DataStorage::VehicleStatus(6, 1);
  show(6);  // speed 70, power 65, charge 65
  settleBars();
  EXPECT_NEAR(fill("SpeedBar"), 0.70f, 0.005f);
  EXPECT_EQ(garage().upValue(), 0);
  // The bus is not shown again after this change: the garage picks up the stored upgrade while it
  // runs. Each figure gains 10 and is divided by 100, so speed 70 becomes 0.80 and power 65
  // becomes 0.75.
  DataStorage::UpgradeStatus(6, 1);
  settleBars();
  EXPECT_EQ(garage().upValue(), 10);
  EXPECT_NEAR(fill("SpeedBar"), 0.80f, 0.005f);
  EXPECT_NEAR(fill("PowerBar"), 0.75f, 0.005f);
  EXPECT_NEAR(fill("ChargeBar"), 0.75f, 0.005f);
  // A figure of 95 on an upgraded bus asks for 1.05, which the bar shows as full.
  garage().TrainSpec[6].speed = 95;
  settleBars();
  EXPECT_NEAR(fill("SpeedBar"), 1.05f, 0.005f);
  EXPECT_FLOAT_EQ(imageOf("Canvas/Stats/SpeedBar/Fill").drawnFill(), 1.0f);
}

TEST_F(Garage, AnUpgradeNeedsItsPriceAndBringsTheFreeCashBack) {
  show(2);  // owned from the first run, upgrade 800
  // One short of the price of 800, so the first Yes must be refused with the balance untouched.
  DataStorage::Cash(799);
  ASSERT_TRUE(press("Canvas/UpgradeButton"));
  EXPECT_EQ(textOf("Canvas/UpgradePanal/upgradebox/UpgradeText"), "Do You want to Upgrade this Car for 800$");
  // While the dialog is open its own free-cash control stands in for the garage's.
  EXPECT_FALSE(shown("Canvas/FreeCash"));
  EXPECT_TRUE(shown("Canvas/UpgradePanal/FreeCash"));
  ASSERT_TRUE(press("Canvas/UpgradePanal/upgradebox/Yes"));
  // The refusal swaps the question box for the cash box inside the same dialog, which therefore
  // has to be closed before the upgrade can be asked for again.
  EXPECT_FALSE(shown("Canvas/UpgradePanal/upgradebox"));
  EXPECT_TRUE(shown("Canvas/UpgradePanal/cashbox"));
  EXPECT_EQ(DataStorage::UpgradeStatus(2), 0);
  EXPECT_EQ(DataStorage::Cash(), 799);

  // Exactly the price, which must be enough and leave 0.
  DataStorage::Cash(800);
  ASSERT_TRUE(press("Canvas/UpgradePanal/cashbox/Close"));
  ASSERT_TRUE(press("Canvas/UpgradeButton"));
  ASSERT_TRUE(press("Canvas/UpgradePanal/upgradebox/Yes"));
  EXPECT_EQ(DataStorage::UpgradeStatus(2), 1);
  EXPECT_EQ(DataStorage::Cash(), 0);
  EXPECT_EQ(textOf("Canvas/Cash/Totalcash"), "0$");
  EXPECT_FALSE(shown("Canvas/UpgradePanal"));
  EXPECT_FALSE(shown("Canvas/UpgradeButton"));
  EXPECT_TRUE(shown("Canvas/FreeCash")) << "the garage's free-cash control comes back with the dialog closed";
}

TEST_F(Garage, NextHandsTheBusOnAndSkipsTheEnvironmentsInTheStairsMode) {
  struct Case {
    int mode, scene;
  };
  // Mode 0 goes to scene 5, the environments; modes 1 and 3 go straight to scene 6, the one that
  // Next in the environments also opens.
  for (const Case c : {Case{0, 5}, Case{1, 6}, Case{3, 6}}) {
    SCOPED_TRACE(c.mode);
    // The mode is stored before the scene is opened again, so each case starts from a garage
    // entered in that mode.
    DataStorage::CurrentMode(c.mode);
    open("Selection");
    show(2);
    ASSERT_TRUE(press("Canvas/Next"));
    // The choice is kept twice, in a static field for the run and in the store, and the two must
    // agree.
    EXPECT_EQ(DataStorage::current_vehicle, 2);
    EXPECT_EQ(DataStorage::CurrentVehicle(), 2);
    EXPECT_EQ(sceneIndex(), c.scene);
  }
}

TEST_F(Garage, TryingABusForFreeDrivesItWithoutOwningIt) {
  untilVideoReady();
  show(7);
  ASSERT_TRUE(press("Canvas/TryForFreeBtn"));
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::current_vehicle, 7);
  EXPECT_EQ(DataStorage::CurrentVehicle(), 7);
  EXPECT_EQ(sceneName(), "EnvSelection");
  EXPECT_EQ(DataStorage::VehicleStatus(7), 0);
  // Back in the garage: that bus again, still locked, still offered for a video.
  open("Selection");
  // The tried bus was stored as the current vehicle, so the garage opens on it although it is not
  // owned.
  EXPECT_EQ(garage().bus_select, 7);
  EXPECT_TRUE(shown("Canvas/LockImg"));
  EXPECT_TRUE(shown("Canvas/TryForFreeBtn"));
}

TEST_F(Garage, ATryForFreeVideoClosedEarlyChangesNothing) {
  untilVideoReady();
  nextVideosCloseEarly();
  show(7);
  ASSERT_TRUE(press("Canvas/TryForFreeBtn"));
  untilAdvertClosed();
  EXPECT_EQ(sceneName(), "Selection");
  EXPECT_EQ(DataStorage::current_vehicle, 0);
  // The count is back to the one permanent listener, so the button's own reward handler was
  // removed when the video closed without a reward.
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdRewardedEvent.count(), 1u) << "only the manager listens";
}

TEST_F(Garage, AFreeCashVideoPays1000OnceAndTheLabelFollows) {
  struct Case {
    const char* control;
    bool openDialog;
  };
  for (const Case c : {Case{"Canvas/FreeCash", false}, Case{"Canvas/UpgradePanal/FreeCash", true}}) {
    SCOPED_TRACE(c.control);
    DataStorage::Cash(0);
    open("Selection");
    // Bus 0 is owned and not upgraded, so the upgrade button that the second case needs is on
    // screen.
    show(0);
    if (c.openDialog) {
      ASSERT_TRUE(press("Canvas/UpgradeButton"));
    }
    untilVideoReady();
    ASSERT_TRUE(press(c.control));
    // Calls the handler directly, whatever the state of the button. If this tap added a second
    // reward handler, the one video would pay 2000.
    object(c.control).getBehaviour<FreeCachClickButton>()->OnClick();  // a second tap before it pays
    untilAdvertClosed();
    EXPECT_EQ(DataStorage::Cash(), 1000);
    EXPECT_EQ(textOf("Canvas/Cash/Totalcash"), "1000$");
    EXPECT_EQ(SettingsStore::instance().getInt("RewardVideoAward"), 2);
  }
}

TEST_F(Garage, AFreeCashVideoClosedEarlyPaysNothingThenOrLater) {
  untilVideoReady();
  nextVideosCloseEarly();
  ASSERT_TRUE(press("Canvas/FreeCash"));
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Cash(), 0);
  // The rewarded event coming after the closed one reaches no handler of the button either.
  AdNetworkSettings::setRewardOrder(RewardEventOrder::CloseThenReward);
  untilVideoReady();
  ASSERT_TRUE(press("Canvas/FreeCash"));
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Cash(), 0);
  // A later video asked for by another control pays nothing to the button.
  AdNetworkSettings::setRewardOrder(RewardEventOrder::RewardThenClose);
  untilVideoReady();
  // Bus 1 is locked, which is what puts the try-for-free button on screen. Its video has a reward
  // handler of its own, and none of the free-cash button's may be left to answer as well.
  show(1);
  ASSERT_TRUE(press("Canvas/TryForFreeBtn"));
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Cash(), 0);
}

TEST_F(Garage, WithoutNetworkTheFreeCashButtonShowsItsNoticeAndAsksForNothing) {
  Device::overrideNetwork(false);
  untilVideoReady();
  ASSERT_TRUE(press("Canvas/FreeCash"));
  EXPECT_TRUE(shown("Canvas/FreeCash/NoVideo"));
  // The notice takes the place of the request, so no advert may have been shown.
  EXPECT_EQ(videosShown(), 0);
}

TEST_F(Garage, BackGoesToTheLevelSelection) {
  ASSERT_TRUE(press("Canvas/Back"));
  EXPECT_EQ(sceneName(), "LevelSelection");
}

}  // namespace
}  // namespace bd::test
