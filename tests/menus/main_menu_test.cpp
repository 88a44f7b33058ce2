// SPDX-License-Identifier: Apache-2.0
// The main menu: first volumes, the driving-input buttons, its panels, the play button's advert
// and scene, the welcome cash, the cash label.
#include "menu_fixture.h"

#include "menus/main_menu.h"
#include "menus/welcome_panel.h"
#include "platform/device/device.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/ads/mediation_network.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"
#include "remote/remote_config.h"

namespace bd {
namespace {

using test::MenuTest;

class MainMenuTest : public MenuTest {
 protected:
  static MainMenu& menu() {
    MainMenu* m = MainMenu::Instance();
    if (!m) throw std::runtime_error("no main menu");
    return *m;
  }
  static void openReturning() {
    returningPlayer();
    openMainMenu();
  }
  static bool interactable(const std::string& path) { return behaviour<Button>(path).interactable; }
};

TEST_F(MainMenuTest, FirstVolumesAreWrittenOnlyWhereNoneIsStored) {
  // The progress store writes both volumes at each start; the menu's own defaults fill in only a
  // key that is still missing when it opens.
  struct Case {
    float music, sound;  // stored before the menu opens; < 0: deleted
    float musicAfter, soundAfter;
  };
  const Case cases[] = {{-1, -1, 0.3f, 0.8f}, {0.6f, -1, 0.6f, 0.8f}, {-1, 0.1f, 0.3f, 0.1f}, {0.2f, 0.9f, 0.2f, 0.9f}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    load(0);
    c.music < 0 ? store().deleteKey("Music") : store().setFloat("Music", c.music);
    c.sound < 0 ? store().deleteKey("Sound") : store().setFloat("Sound", c.sound);
    load(1);
    EXPECT_FLOAT_EQ(store().getFloat("Music"), c.musicAfter) << c.music << " " << c.sound;
    EXPECT_FLOAT_EQ(store().getFloat("Sound"), c.soundAfter) << c.music << " " << c.sound;
  }
}

TEST_F(MainMenuTest, TheInputInUseIsTheOneButtonThatCannotBePressed) {
  openReturning();
  struct Case {
    int value;
    bool touch, wheel, tilt;  // interactable afterwards
    MobileInputMode mode;
  };
  const Case cases[] = {
      {1, true, false, true, MobileInputMode::SteeringWheel},
      {2, true, true, false, MobileInputMode::Tilt},
      {0, false, true, true, MobileInputMode::TouchButtons},
      {7, false, true, true, MobileInputMode::TouchButtons},  // stored, but neither applied nor shown
      {-1, false, true, true, MobileInputMode::TouchButtons},
  };
  for (const Case& c : cases) {
    menu().CarControl(c.value);
    EXPECT_EQ(interactable("Canvas/SettingsPanal/InputTouch"), c.touch) << c.value;
    EXPECT_EQ(interactable("Canvas/SettingsPanal/InputWheel"), c.wheel) << c.value;
    EXPECT_EQ(interactable("Canvas/SettingsPanal/InputTilt"), c.tilt) << c.value;
    EXPECT_EQ(VehicleController::mobileInput(), c.mode) << c.value;
    EXPECT_EQ(DataStorage::DrivingSelection(), c.value);
  }
}

TEST_F(MainMenuTest, TheStoredInputIsAppliedAgainAtEveryOpening) {
  store().setInt("DrivingInput", 1);
  openReturning();
  EXPECT_FALSE(interactable("Canvas/SettingsPanal/InputWheel"));
  EXPECT_TRUE(interactable("Canvas/SettingsPanal/InputTouch"));
  EXPECT_EQ(VehicleController::mobileInput(), MobileInputMode::SteeringWheel);
  // The settings panel's buttons choose it as a player would.
  ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  ASSERT_TRUE(press("Canvas/SettingsPanal/InputTilt"));
  EXPECT_EQ(store().getInt("DrivingInput"), 2);
  EXPECT_FALSE(press("Canvas/SettingsPanal/InputTilt")) << "the input in use cannot be pressed again";
  load(1);
  frames(1);
  EXPECT_FALSE(interactable("Canvas/SettingsPanal/InputTilt"));
  EXPECT_EQ(VehicleController::mobileInput(), MobileInputMode::Tilt);
}

TEST_F(MainMenuTest, OnePanelIsInFrontAtATime) {
  openReturning();
  const std::string panels[] = {"Canvas/MainMenuPanal", "Canvas/SettingsPanal", "Canvas/ExitPanal", "Canvas/HelpPanel"};
  auto inFront = [&] {
    std::vector<std::string> out;
    for (const std::string& p : panels)
      if (shown(p)) out.push_back(p.substr(7));
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(inFront(), V{"MainMenuPanal"});
  struct Step {
    const char* press;
    V after;
  };
  const Step steps[] = {
      {"Canvas/MainMenuPanal/SettingsButton", {"SettingsPanal"}},
      {"Canvas/SettingsPanal/Back", {"MainMenuPanal"}},
      {"Canvas/MainMenuPanal/ExitButton", {"ExitPanal"}},
      {"Canvas/ExitPanal/CancelButton", {"MainMenuPanal"}},
      {"Canvas/MainMenuPanal/HelpButton", {"HelpPanel"}},  // the help panel has a way back
      {"Canvas/HelpPanel/Back", {"MainMenuPanal"}},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(press(s.press)) << s.press;
    EXPECT_EQ(inFront(), s.after) << "after " << s.press;
  }
  ASSERT_TRUE(press("Canvas/MainMenuPanal/ExitButton"));
  ASSERT_TRUE(press("Canvas/ExitPanal/QuitButton"));
  EXPECT_TRUE(Device::quitRequested());
}

TEST_F(MainMenuTest, PlayAsksForAnInterstitialOnlyWhenTheRemoteValueSaysSo) {
  AdNetworkSettings::setAppOpenSeconds(0.1);
  for (const bool remote : {true, false}) {
    SCOPED_TRACE(remote);
    TearDown();
    SetUp();
    AdNetworkSettings::setAppOpenSeconds(0.1);
    openReturning();
    seconds(3.0f);  // the mediation network starts and loads its first interstitial
    RemoteConfig::play_interstitial = remote;
    ASSERT_TRUE(MediationNetwork::get().isInterstitialReady());
    ASSERT_TRUE(press("Canvas/MainMenuPanal/PlayButton"));
    EXPECT_EQ(MediationNetwork::get().shownCount("interstitial"), remote ? 1 : 0);
    frames(1);
    EXPECT_EQ(sceneName(), "ModeSelection") << "the next scene in build order";
  }
}

TEST_F(MainMenuTest, TheWelcomePaysTheStartingCashOnce) {
  openMainMenu();
  ASSERT_TRUE(shown("Welcome/WelcomeBox/CollectButton")) << "a first opening welcomes the player";
  EXPECT_EQ(DataStorage::Cash(), 0);
  ASSERT_TRUE(press("Welcome/WelcomeBox/CollectButton"));
  EXPECT_EQ(DataStorage::Cash(), 1000);
  EXPECT_EQ(store().getInt("initReward"), 1);
  EXPECT_FALSE(shown("Welcome"));
  frames(1);
  EXPECT_EQ(behaviour<Text>("Canvas/CashPanel/CashText").text, "1000$");

  // Spent cash stays spent: the welcome does not come back, and collecting again pays nothing.
  DataStorage::Cash(250);
  load(1);
  frames(1);
  EXPECT_FALSE(shown("Welcome"));
  behaviour<WelcomePanel>("Welcome").Collect();  // as the driver could still call it
  EXPECT_EQ(DataStorage::Cash(), 250);
  frames(1);
  EXPECT_EQ(behaviour<Text>("Canvas/CashPanel/CashText").text, "250$");
}

TEST_F(MainMenuTest, InstanceIsTheMenuOnTheScriptObject) {
  openReturning();
  MainMenu* m = MainMenu::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->object().name(), "Script");
  load(1);  // the scene again: the old menu is gone, the new one is found
  MainMenu* again = MainMenu::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, m);
  load(0);
  EXPECT_EQ(MainMenu::Instance(), nullptr);
}

}  // namespace
}  // namespace bd
