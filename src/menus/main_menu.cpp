// SPDX-License-Identifier: Apache-2.0
#include "menus/main_menu.h"

#include "ads/ad_plugin.h"
#include "ads/interstitial_rule.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/services/calendar/daily_reward_calendar.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"
#include "remote/remote_config.h"
#include "remote/xpromotion.h"

namespace bd {

namespace {

// Volumes written when the store has none yet (0..1).
constexpr float kFirstMusic = 0.3f;
constexpr float kFirstSound = 0.8f;
// The placement of the play button's interstitial.
constexpr int kPlayPlacement = 1;

// The bus a prize day gives, or -1 for a cash day or a day outside the table.
int prizeBus(int day) {
  switch (day) {
    case 2:
    case 4: return 3;
    case 6: return 5;
    case 8: return 7;
    default: return -1;
  }
}

// These days and the ones in prizeBus do not overlap, so a claimed day pays cash or gives a bus,
// not both. A day such as 0 or 9 is in neither and pays nothing.
bool cashDay(int day) { return day == 1 || day == 3 || day == 5 || day == 7; }

// An index past the end of the list or an empty reference is skipped, so a scene wired with fewer
// than three input buttons still works.
void interactable(const std::vector<Ref<Button>>& buttons, std::size_t i, bool on) {
  if (i < buttons.size())
    if (Button* b = buttons[i].get()) b->interactable = on;
}

}  // namespace

MainMenu* MainMenu::Instance() {
  // A remembered menu whose object is already waiting to be destroyed does not count. The call
  // then goes on to a fresh lookup instead of handing out a menu that is about to go.
  if (MainMenu* live = instance.get(); live && !live->object().destroyPending()) return live;
  SceneObject* script = findObject("Script");
  // A failed lookup stores null, so the next call searches again.
  instance = script ? script->getBehaviour<MainMenu>() : nullptr;
  return instance.get();
}

void MainMenu::onCreate() {
  // The test is for the key, not the value, so a player who stored a volume of 0 keeps it on the
  // next start.
  if (!SettingsStore::instance().hasKey("Music")) DataStorage::MusicVolume(kFirstMusic);
  if (!SettingsStore::instance().hasKey("Sound")) DataStorage::SoundVolume(kFirstSound);
  // The menu hears of the calendar's panel and its prizes through these two subscriptions; in a
  // scene without a calendar neither is made.
  if (auto* calendar = findObjectOfType<DailyRewardCalendar>(true)) {
    calendar->onPanelShown.subscribe(this, &MainMenu::calendarShown);
    calendar->onPrizeGranted.subscribe(this, &MainMenu::DailyRewardControll);
  }
}

void MainMenu::onFirstActive() {
  if (XPromotion* promo = XPromotion::instance) promo->CallRoutine();
  // Passing the stored choice back through CarControl puts the input mode in force and disables
  // the matching button in one step.
  CarControl(DataStorage::DrivingSelection());
  setActive(ExitPanal, false);
  setActive(SettingsPanal, false);
}

void MainMenu::onDestroy() {
  instance.release(*this);
}

void MainMenu::calendarShown(bool open) { setActive(MainMenuPanal, !open); }

// Serves the three input buttons and also restores a stored choice, here at start and from
// SavesPanel after an import. With value 1, buttons 0 and 2 can be pressed and button 1 cannot.
void MainMenu::CarControl(int value) {
  // The button of the mode in use is the one that cannot be pressed.
  if (value >= 0 && value <= 2) {
    VehicleController::setMobileInput(static_cast<MobileInputMode>(value));
    for (std::size_t i = 0; i < 3; ++i) interactable(VehicleInput, i, static_cast<int>(i) != value);
  }
  DataStorage::DrivingSelection(value);
}

void MainMenu::PlayButton() {
  // The request is made before the scene change. The next scene is loaded either way, whatever the
  // remote flag says.
  if (RemoteConfig::play_interstitial) interstitial_rule::request(kPlayPlacement);
  SceneManager::get().loadScene(object().scene()->buildIndex() + 1);
}

void MainMenu::ExitButton() {
  setActive(MainMenuPanal, false);
  setActive(ExitPanal, true);
}

void MainMenu::QuitGameButton() { Device::quit(); }

// Closes the settings and the exit panel alike, so it need not know which of them was open.
void MainMenu::Cencle() {
  setActive(MainMenuPanal, true);
  setActive(SettingsPanal, false);
  setActive(ExitPanal, false);
}

void MainMenu::SettingsButton() {
  setActive(MainMenuPanal, false);
  setActive(SettingsPanal, true);
}

void MainMenu::HelpButton() { setActive(MainMenuPanal, false); }

void MainMenu::MoreappButton() {
  // The link is held by the ad plugin, so without a plugin the button does nothing.
  if (AdPlugin* ads = AdPlugin::Instance()) Device::openLink(ads->moreAppsURL);
}

void MainMenu::RateUs() {
  if (AdPlugin* ads = AdPlugin::Instance()) Device::openLink(ads->rateUsURL);
}

// Replaces the stored cash instead of adding to it: a player with 300 has 1000 afterwards, not
// 1300. The flag is set here but not read here, so every call sets the balance again.
void MainMenu::InitialCash() {
  DataStorage::Cash(kStartingCash);
  SettingsStore::instance().setInt(kInitRewardKey, 1);
}

// With 1200 in store, day 3 and an amount of 500 leave 1700. Day 6 ignores the amount and sets the
// status of bus 5 to 1.
void MainMenu::DailyRewardControll(int day, int RewardAmount) {
  if (cashDay(day)) DataStorage::Cash(DataStorage::Cash() + RewardAmount);
  if (const int bus = prizeBus(day); bus >= 0) DataStorage::VehicleStatus(bus, 1);
  log::info("Day: " + std::to_string(day) + " status: " + std::to_string(DataStorage::VehicleStatus(1)));
}

void MainMenu::describe(TypeBuilder<MainMenu>& t) {
  // The strings are the registered names of the fields and operations, separate from the C++
  // names, so renaming a member does not rename its entry.
  t.field("MainMenuPanal", &MainMenu::MainMenuPanal)
      .field("SettingsPanal", &MainMenu::SettingsPanal)
      .field("ExitPanal", &MainMenu::ExitPanal)
      .field("VehicleInput", &MainMenu::VehicleInput)
      .op("PlayButton", &MainMenu::PlayButton)
      .op("ExitButton", &MainMenu::ExitButton)
      .op("QuitGameButton", &MainMenu::QuitGameButton)
      .op("Cencle", &MainMenu::Cencle)
      .op("SettingsButton", &MainMenu::SettingsButton)
      .op("HelpButton", &MainMenu::HelpButton)
      .op("MoreappButton", &MainMenu::MoreappButton)
      .op("RateUs", &MainMenu::RateUs)
      .op("CarControl", &MainMenu::CarControl)
      .op("InitialCash", &MainMenu::InitialCash)
      .op("DailyRewardControll", &MainMenu::DailyRewardControll);
}

}  // namespace bd
