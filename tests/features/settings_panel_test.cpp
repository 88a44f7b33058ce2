// SPDX-License-Identifier: Apache-2.0
// The main menu's settings pages: each setting's toggle and the HUD slider show and store it, the
// driving keys are rebound by pressing a slot and then a key (and the panel's key list follows),
// and the saves are exported and imported from the panel.
#include "features_fixture.h"

#include "menus/key_rebinding.h"
#include "menus/saves_panel.h"
#include "platform/input/game/game_input.h"
#include "platform/input/game/key_bindings.h"
#include "platform/input/game/menu_keys.h"
#include "progress/player_settings.h"
#include "progress/progress_transfer.h"

#include <fstream>

namespace bd::test {
namespace {

class SettingsPages : public FeatureTest {
 public:
  void SetUp() override {
    FeatureTest::SetUp();
    openMainMenu();
    ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  }
  void openPage(const char* button, const char* page) {
    ASSERT_TRUE(press(std::string("Canvas/SettingsPanal/") + button));
    ASSERT_TRUE(shown(page));
    ASSERT_FALSE(shown("Canvas/SettingsPanal")) << "the page stands in for the panel";
  }
  static void key(Key k) {
    InputFrame f;
    f.held[static_cast<std::size_t>(k)] = f.down[static_cast<std::size_t>(k)] = true;
    Input::feed(f);
    MenuKeys::forward(f);
    frames(1);
    Input::clear();
  }
};

TEST_F(SettingsPages, EachToggleShowsItsSettingAndStoresEveryChange) {
  const std::pair<const char*, const char*> toggles[] = {
      {"GhostToggle", "ShowGhost"},           {"FocusPauseToggle", "PauseOnFocusLoss"},
      {"OneThumbToggle", "OneThumbDriving"},  {"ColourBlindToggle", "ColourBlindColours"},
      {"ParkingAssistToggle", "ParkingAssist"}, {"ArcPreviewToggle", "JumpArcPreview"},
      {"RumbleToggle", "GamepadRumble"}};
  store().setInt("GamepadRumble", 0);  // a player who turned it off before
  openPage("GameplayButton", "Canvas/GameplayPage");
  for (const auto& [name, key] : toggles) {
    const std::string path = std::string("Canvas/GameplayPage/") + name;
    Toggle& t = behaviour<Toggle>(path);
    EXPECT_EQ(t.isOn(), player_settings::on(key)) << name;
    const bool was = t.isOn();
    ASSERT_TRUE(press(path));
    EXPECT_EQ(player_settings::on(key), !was) << name;
    EXPECT_TRUE(store().hasKey(key)) << name;
  }
  EXPECT_TRUE(player_settings::on("GamepadRumble"));
  // Back leads to the settings panel again.
  ASSERT_TRUE(press("Canvas/GameplayPage/Back"));
  EXPECT_TRUE(shown("Canvas/SettingsPanal"));
  EXPECT_FALSE(shown("Canvas/GameplayPage"));
}

TEST_F(SettingsPages, TheHudSliderStoresWholeStepsWithinItsRange) {
  store().setInt("HudScale", 125);
  openPage("GameplayButton", "Canvas/GameplayPage");
  Slider& s = behaviour<Slider>("Canvas/GameplayPage/HudScaleSlider");
  EXPECT_FLOAT_EQ(s.value(), 125);
  EXPECT_EQ(textOf("Canvas/GameplayPage/HudScaleValue"), "125 %");
  s.setValue(112.4f);
  EXPECT_EQ(store().getInt("HudScale"), 110);
  EXPECT_FLOAT_EQ(s.value(), 110);
  EXPECT_EQ(textOf("Canvas/GameplayPage/HudScaleValue"), "110 %");
  s.setValue(500);
  EXPECT_EQ(store().getInt("HudScale"), 150);
  s.setValue(-3);
  EXPECT_EQ(store().getInt("HudScale"), 75);
}

TEST_F(SettingsPages, AKeyIsReboundByItsSlotAndTheNextKeyAndTheListFollows) {
  const std::string list = "Canvas/SettingsPanal/KeyBindings";
  EXPECT_NE(textOf(list).find("Up arrow or W gas"), std::string::npos) << textOf(list);
  openPage("KeysButton", "Canvas/KeysPage");
  const std::string slot = "Canvas/KeysPage/GasKey0";
  EXPECT_EQ(textOf(slot + "/Label"), "Up arrow");
  ASSERT_TRUE(press(slot));
  EXPECT_EQ(textOf(slot + "/Label"), "Press a key");
  key(Key::Escape);  // keeps the key it had, and does not leave the page
  EXPECT_EQ(textOf(slot + "/Label"), "Up arrow");
  EXPECT_TRUE(shown("Canvas/KeysPage"));

  ASSERT_TRUE(press(slot));
  key(Key::F12);  // not a key the driving keys may take: the slot waits on
  EXPECT_TRUE(behaviour<KeyBindingButton>(slot).waiting());
  key(Key::Q);
  EXPECT_FALSE(behaviour<KeyBindingButton>(slot).waiting());
  EXPECT_EQ(textOf(slot + "/Label"), "Q");
  EXPECT_EQ(store().getString("KeyBinding.Gas.0"), "Q");
  EXPECT_EQ(KeyBindings::current().key(DriveAction::Gas, 0), Key::Q);

  // S moves from the brake to the gas's second slot; the brake's slot shows it is free.
  ASSERT_TRUE(press("Canvas/KeysPage/GasKey1"));
  key(Key::S);
  EXPECT_EQ(textOf("Canvas/KeysPage/BrakeKey1/Label"), "-");
  EXPECT_EQ(store().getString("KeyBinding.Brake.1"), "");

  ASSERT_TRUE(press("Canvas/KeysPage/Back"));
  frames(1);
  EXPECT_NE(textOf(list).find("Q or S gas, Down arrow brake"), std::string::npos) << textOf(list);

  openPage("KeysButton", "Canvas/KeysPage");
  ASSERT_TRUE(press("Canvas/KeysPage/ResetKeysButton"));
  frames(1);
  EXPECT_EQ(KeyBindings::current(), KeyBindings::defaults());
  EXPECT_EQ(textOf(slot + "/Label"), "Up arrow");
  EXPECT_EQ(store().getString("KeyBinding.Gas.0"), "UpArrow");
}

TEST_F(SettingsPages, LeavingThePageWhileASlotWaitsLetsTheKeysWorkTheMenusAgain) {
  openPage("KeysButton", "Canvas/KeysPage");
  ASSERT_TRUE(press("Canvas/KeysPage/BrakeKey0"));
  ASSERT_TRUE(MenuKeys::capturing());
  ASSERT_TRUE(press("Canvas/KeysPage/Back"));
  EXPECT_FALSE(MenuKeys::capturing());
  EXPECT_EQ(KeyBindings::current(), KeyBindings::defaults());
}

TEST_F(SettingsPages, TheSavesAreExportedAndImportedFromThePanel) {
  store().setInt("Cash", 4321);
  openPage("KeysButton", "Canvas/KeysPage");
  EXPECT_NE(textOf("Canvas/KeysPage/SavesFile").find(progress_transfer::panelFile().string()), std::string::npos);
  ASSERT_TRUE(press("Canvas/KeysPage/ExportButton"));
  EXPECT_EQ(textOf("Canvas/KeysPage/SavesStatus"), "Progress saved to " + progress_transfer::panelFile().string());
  ASSERT_TRUE(std::filesystem::is_regular_file(progress_transfer::panelFile()));

  store().setInt("Cash", 5);
  store().setInt("DrivingInput", 2);  // changed since: the import brings back what was saved
  ASSERT_TRUE(press("Canvas/KeysPage/ImportButton"));
  EXPECT_EQ(store().getInt("Cash"), 4321);
  EXPECT_EQ(store().getInt("DrivingInput"), 0);
  frames(1);
  EXPECT_EQ(textOf("Canvas/KeysPage/SavesStatus").rfind("Progress loaded; the previous progress is kept in backup-", 0), 0u)
      << textOf("Canvas/KeysPage/SavesStatus");
  EXPECT_EQ(textOf("Canvas/CashPanel/CashText"), "4321$");

  // A damaged saves file changes nothing and says why.
  std::ofstream(progress_transfer::panelFile()) << R"({"format": "busdrive-progress", "version": 1, "values": {"Cash": {"int": -1}}})";
  ASSERT_TRUE(press("Canvas/KeysPage/ImportButton"));
  EXPECT_EQ(store().getInt("Cash"), 4321);
  EXPECT_NE(textOf("Canvas/KeysPage/SavesStatus").find("nothing changed: values/Cash is -1"), std::string::npos)
      << textOf("Canvas/KeysPage/SavesStatus");
}

}  // namespace
}  // namespace bd::test
