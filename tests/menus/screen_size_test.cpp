// SPDX-License-Identifier: Apache-2.0
// What the front door asks of the screen: the low-memory fallback's smaller resolutions and the
// settings panel's full screen.
#include "menu_fixture.h"

#include "menus/full_screen_setting.h"
#include "menus/low_memory.h"
#include "platform/device/device.h"

namespace bd {
namespace {

using test::MenuTest;

using ScreenSizeTest = MenuTest;

Resolution taken() {
  std::optional<Resolution> r = Device::takeResolutionRequest();
  return r.value_or(Resolution{-1, -1, true});
}

TEST_F(ScreenSizeTest, EachLowMemoryNoticeShrinksTheScreenByAFifth) {
  load(0);
  LowMemory* lm = LowMemory::instance.get();
  ASSERT_NE(lm, nullptr);
  Device::setCurrentResolution({1920, 1080, true});
  Device::raiseLowMemory();
  EXPECT_FALSE(Device::takeResolutionRequest()) << "nothing until the remote configuration asks for it";

  lm->initilize();
  EXPECT_TRUE(log::contains("setting lowquality perameters"));
  lm->initilize();  // asked twice: still one subscription
  struct Step {
    int width, height;
  };
  for (const Step s : {Step{1536, 864}, Step{1228, 691}, Step{982, 552}}) {
    Device::raiseLowMemory();
    const Resolution r = taken();
    EXPECT_EQ(r.width, s.width);
    EXPECT_EQ(r.height, s.height);
    EXPECT_FALSE(r.fullScreen);
    EXPECT_FALSE(Device::takeResolutionRequest()) << "one request a notice";
    Device::setCurrentResolution(r);  // the window applies it
  }
}

TEST_F(ScreenSizeTest, LowMemoryLivesForTheWholeRunOnce) {
  load(0);
  LowMemory* first = LowMemory::instance.get();
  ASSERT_NE(first, nullptr);
  load(1);
  EXPECT_EQ(LowMemory::instance.get(), first) << "kept across scene loads";
  load(0);  // the start-up scene again brings a second copy, which removes itself
  frames(1);
  EXPECT_EQ(LowMemory::instance.get(), first);
  EXPECT_EQ(findObjectsOfType<LowMemory>(true).size(), 1u);
}

TEST_F(ScreenSizeTest, FullScreenIsStoredAndAskedOfTheWindow) {
  returningPlayer();
  Device::setHeadless(false);  // as in a window: a request waits for the window to apply it
  Device::setCurrentResolution({1280, 720, false});
  openMainMenu();
  EXPECT_FALSE(Device::takeResolutionRequest()) << "nothing stored, nothing asked";
  ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  frames(1);
  auto& toggle = behaviour<Toggle>("Canvas/SettingsPanal/FullScreenToggle");
  EXPECT_FALSE(toggle.isOn());
  ASSERT_TRUE(press("Canvas/SettingsPanal/FullScreenToggle"));
  EXPECT_EQ(store().getInt("FullScreen"), 1);
  Resolution r = taken();
  EXPECT_TRUE(r.fullScreen);
  Device::setCurrentResolution({1920, 1080, true});
  frames(2);
  EXPECT_TRUE(toggle.isOn());

  ASSERT_TRUE(press("Canvas/SettingsPanal/FullScreenToggle"));
  EXPECT_EQ(store().getInt("FullScreen"), 0);
  r = taken();
  EXPECT_FALSE(r.fullScreen);
  EXPECT_EQ(r.width, 1280) << "back to the window's size before full screen";
  EXPECT_EQ(r.height, 720);

  // F11 switched the window meanwhile: the toggle shows the window's state when it comes into view.
  Device::setCurrentResolution({1920, 1080, true});
  ASSERT_TRUE(press("Canvas/SettingsPanal/Back"));
  frames(1);
  ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  frames(1);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_FALSE(Device::takeResolutionRequest()) << "showing the state asks for nothing";
  Device::setHeadless(true);
}

TEST_F(ScreenSizeTest, TheFirstMainMenuOfARunAsksForTheStoredChoice) {
  returningPlayer();
  store().setInt("FullScreen", 1);
  Device::setHeadless(false);
  Device::setCurrentResolution({1280, 720, false});
  openMainMenu();
  EXPECT_TRUE(taken().fullScreen);
  Device::setCurrentResolution({1280, 720, false});  // say the player left full screen with F11
  load(1);
  frames(1);
  EXPECT_FALSE(Device::takeResolutionRequest()) << "once a run: the window's own state holds after that";
  Device::setHeadless(true);
}

TEST_F(ScreenSizeTest, AWindowOpenedInTheRunsChosenModeIsLeftAsItIs) {
  // `--fullscreen` over a stored "off": the window opened in full screen and stays so.
  returningPlayer();
  store().setInt("FullScreen", 0);
  Device::setHeadless(false);
  Device::setCurrentResolution({1920, 1080, true});
  FullScreenSetting::windowOpenedInChosenMode();
  openMainMenu();
  EXPECT_FALSE(Device::takeResolutionRequest()) << "the first main menu asks nothing";
  EXPECT_EQ(store().getInt("FullScreen"), 0) << "the stored choice stays the player's";
  Device::setHeadless(true);
}

}  // namespace
}  // namespace bd
