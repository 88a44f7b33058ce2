// SPDX-License-Identifier: Apache-2.0
// Music and sound volumes in the game's own scenes, as the audio model sees them: which tune plays
// at what volume through a level, the one sound manager of the run, the click of the buttons, the
// volume sliders of the main menu and the pause panel, the engine's volume and the ambient beds.
#include "extras_fixture.h"

#include "level/main_script.h"
#include "platform/audio/model/audio_model.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"
#include "track/sound_manager.h"

namespace bd::test {
namespace {

// Plays through the game's own scenes and reads volumes, clips and play counts from the audio
// model. SetUp passes through the start-up scene and then stores a music volume of 0.6 and a sound
// volume of 0.8, from which the expected numbers are worked out. A test goes on to the main menu
// or into a level, changes flags, sliders or fields, and reads the sources, often after one more
// frame, since the music and the ambient beds take up changed flags while frames run.
class SoundTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    loadGameScene(0);  // the start-up scene, where the run's sound manager is made
    // After the progress store's start, which writes both volumes.
    DataStorage::MusicVolume(0.6f);
    DataStorage::SoundVolume(0.8f);
  }
  // A returning player in the main menu (no consent dialog, no calendar in the way).
  static void mainMenu() {
    SettingsStore& s = SettingsStore::instance();
    s.setInt("UserConsent", 1);
    s.setInt("initReward", 1);
    s.setInt("DailyCalendar.Claimed", 1);
    s.setString("DailyCalendar.Date", "2099-01-01");
    SceneManager::get().loadScene("MainMenu");
    frames(2);
  }
  // Leaves the level already driving, with the start button pressed. It sets simple mode and mode
  // 0, and the tests here use it for levels 5 and 6.
  static void level(int index) {
    SettingsStore::instance().setString("SimpleMode", "true");
    DataStorage::CurrentMode(0);
    DataStorage::current_level = index;
    SceneManager::get().loadScene("GamePlay");
    frames(2);
    ASSERT_NE(MainScript::Instance(), nullptr);
    ASSERT_TRUE(press("Canvas/StartPanel/StartButton"));
    frames(1);
  }
  static SoundManager& manager() { return *SoundManager::Instance(); }
  static AudioSource& music() { return *manager().MusicSource; }
  static std::string tune() { return music().clip ? music().clip->name : "<none>"; }
  // Asks for the main camera on each call, because every scene brings its own. A reference kept
  // from here belongs to the scene it was taken in.
  static AudioSource& cameraSource() { return *Camera::main()->object().getBehaviour<AudioSource>(); }
  static VehicleController& bus() { return *MainScript::Instance()->Player->getBehaviour<VehicleController>(); }
};

TEST_F(SoundTest, TheTuneAndItsVolumeFollowTheLevel) {
  level(5);
  struct Case {
    bool complete, fail, pause;
    const char* tune;
    float volume;  // music volume 0.6
  };
  // Driving plays at two thirds of the music volume, 0.6 * 2 / 3 = 0.4, and a completed level at
  // half, 0.3. Complete and failed together cancel out, and the pause flag then decides between
  // 0.4 and 0.6.
  const Case cases[] = {
      {false, false, false, "music_drive", 0.4f},    // driving: a third down
      {false, false, true, "music_drive", 0.6f},     // paused: full
      {true, false, false, "music_complete", 0.3f},  // complete: half
      {false, true, false, "music_fail", 0.6f},      // failed
      {true, true, false, "music_drive", 0.4f},      // both at once: the driving tune
      {true, true, true, "music_drive", 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune + std::string(c.complete ? " complete" : "") + (c.fail ? " fail" : "") + (c.pause ? " paused" : ""));
    // All three flags are written for every row, so no row depends on the one before.
    DataStorage::level_complete = c.complete;
    DataStorage::Level_Fail = c.fail;
    DataStorage::IsPause = c.pause;
    frames(1);
    EXPECT_EQ(tune(), c.tune);
    EXPECT_NEAR(music().volume(), c.volume, 1e-5f);
    // A change of tune must also start the new clip, not just put it into the source.
    EXPECT_TRUE(music().isPlaying());
  }
}

// The failure tune comes with the offer of a second chance. Afterwards the music has to return to
// the reduced driving volume, not the full one.
TEST_F(SoundTest, ASecondChanceBringsTheDrivingTuneBack) {
  level(5);
  MainScript::Instance()->ReHealthByVideo();
  frames(1);
  EXPECT_EQ(tune(), "music_fail");
  MainScript::Instance()->ReHealthAfterVideo();
  frames(1);
  EXPECT_EQ(tune(), "music_drive");
  EXPECT_NEAR(music().volume(), 0.4f, 1e-5f);
}

TEST_F(SoundTest, TheFirstManagerPlaysTheMenuTuneForTheWholeRunAndLaterOnesLeave) {
  // Kept to compare identity: the same object must still be the instance after two scene loads.
  SoundManager* first = SoundManager::Instance();
  ASSERT_NE(first, nullptr);
  mainMenu();
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(findObjectsOfType<SoundManager>(true).size(), 1u) << "the menu's own manager removed itself";
  // Being in the persistent scene is what carries the manager over the loading of other scenes.
  EXPECT_EQ(first->object().scene(), SceneManager::get().persistentScene());
  EXPECT_EQ(tune(), "music_menu");
  EXPECT_NEAR(music().volume(), 0.6f, 1e-5f);
  EXPECT_TRUE(music().loop);
  // The manager outlives the cameras, so its effects source has to be pointed at the new main
  // camera after each load.
  EXPECT_EQ(manager().SoundSource.get(), &cameraSource()) << "effects play on the menu's camera";
  EXPECT_NEAR(cameraSource().volume(), 0.8f, 1e-5f) << "the scene's camera source starts at the sound volume";
  level(6);
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(manager().SoundSource.get(), &cameraSource()) << "the gameplay scene's camera, once the menu's went";
  EXPECT_NEAR(cameraSource().volume(), 0.8f, 1e-5f);
}

TEST_F(SoundTest, EveryButtonClicksAtTheSoundVolumeUnlessThereIsNoClick) {
  mainMenu();
  AudioSource& effects = cameraSource();
  // Counted from here, so one-shots played earlier do not matter.
  const int before = effects.oneShotsPlayed();
  ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  EXPECT_EQ(effects.oneShotsPlayed(), before + 1);
  EXPECT_EQ(effects.lastOneShot(), "click");
  // The second press still works as a button, but the count must stay where the first press left
  // it.
  manager().ButtonClip = nullptr;
  ASSERT_TRUE(press("Canvas/SettingsPanal/Back"));
  EXPECT_EQ(effects.oneShotsPlayed(), before + 1) << "a manager without a click stays silent";
}

TEST_F(SoundTest, TheMainMenuSlidersStoreAndApplyWithoutABus) {
  mainMenu();
  ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  frames(1);
  Slider& soundSlider = behaviour<Slider>("Canvas/SettingsPanal/SoundSlider");
  Slider& musicSlider = behaviour<Slider>("Canvas/SettingsPanal/MusicSlider");
  EXPECT_FLOAT_EQ(soundSlider.value(), 0.8f) << "each slider shows the stored volume";
  EXPECT_FLOAT_EQ(musicSlider.value(), 0.6f);
  soundSlider.setValue(0.3f);
  musicSlider.setValue(0.2f);
  // Read from the store by key, without a frame in between: moving the slider writes the setting
  // at once.
  EXPECT_FLOAT_EQ(SettingsStore::instance().getFloat("Sound"), 0.3f);
  EXPECT_FLOAT_EQ(SettingsStore::instance().getFloat("Music"), 0.2f);
  EXPECT_FLOAT_EQ(cameraSource().volume(), 0.3f);
  EXPECT_FLOAT_EQ(music().volume(), 0.2f);
  // The music volume is set anew as frames run, so a slider that changed only the source and not
  // the stored value would be undone here.
  frames(1);
  EXPECT_FLOAT_EQ(music().volume(), 0.2f) << "and the music keeps to it";
}

TEST_F(SoundTest, ThePausePanelSlidersReachTheBusToo) {
  level(5);
  MainScript::Instance()->PauseButton();
  seconds(0.5f);
  // Checked before the slider moves, so the 0.25 further down can only come from the slider.
  EXPECT_FLOAT_EQ(bus().audioVolume(), 0.0f) << "the engine falls silent while paused";
  Slider& soundSlider = behaviour<Slider>("Canvas/PauseScreen/PausePanel/Volumes/SoundSlider");
  Slider& musicSlider = behaviour<Slider>("Canvas/PauseScreen/PausePanel/Volumes/MusicSlider");
  EXPECT_FLOAT_EQ(soundSlider.value(), 0.8f);
  EXPECT_FLOAT_EQ(musicSlider.value(), 0.6f);
  soundSlider.setValue(0.25f);
  EXPECT_FLOAT_EQ(SettingsStore::instance().getFloat("Sound"), 0.25f);
  EXPECT_FLOAT_EQ(bus().audioVolume(), 0.25f) << "the slider sets the bus's volume as it moves";
  musicSlider.setValue(0.9f);
  frames(1);
  // Driving, the same setting would give 0.9 * 2 / 3 = 0.6, so this also shows that the pause is
  // taken into account.
  EXPECT_FLOAT_EQ(music().volume(), 0.9f) << "paused: the driving tune at the full music volume";
  // The return to the drive is walked through by direct calls, with time stopped in between.
  MainScript::Instance()->ResumeButton(false);
  Time::setTimeScale(0.0f);
  MainScript::Instance()->ActualResume();
  frames(1);
  // The engine comes back at the volume chosen during the pause, not at the 0.8 from before it.
  EXPECT_FLOAT_EQ(bus().audioVolume(), 0.25f) << "resumed at the new sound volume";
}

TEST_F(SoundTest, AmbientBedsKeepToTheSoundVolumeAndFallSilentWhileALevelIsPausedOrOver) {
  level(5);
  AudioSource& ambient = behaviour<AudioSource>("Levels/Level 5/Ambient Sound");
  EXPECT_TRUE(ambient.isPlaying());
  EXPECT_EQ(ambient.clip->name, "ambient_city");
  ApplySound& apply = behaviour<ApplySound>("Levels/Level 5/Ambient Sound");
  struct Case {
    bool complete, fail, pause, onlyInGamePlay;
    float volume;
  };
  // With OnlyInGamePlay set, any one of the three flags silences the bed. Without it the flags are
  // ignored, and the bed stays at 0.8 even with complete and failed both set.
  for (const Case c : {Case{false, false, false, true, 0.8f}, Case{false, false, true, true, 0.0f},
                       Case{true, false, false, true, 0.0f}, Case{false, true, false, true, 0.0f},
                       Case{false, false, true, false, 0.8f}, Case{true, true, false, false, 0.8f}}) {
    DataStorage::level_complete = c.complete;
    DataStorage::Level_Fail = c.fail;
    DataStorage::IsPause = c.pause;
    apply.OnlyInGamePlay = c.onlyInGamePlay;
    frames(1);
    EXPECT_FLOAT_EQ(ambient.volume(), c.volume) << c.complete << c.fail << c.pause << c.onlyInGamePlay;
  }
  // The last row left OnlyInGamePlay off and two flags set, so the plain music volume of 0.6 is
  // expected, without the reduction the tune gets.
  apply.SoundType = soundEnum::Music;
  frames(1);
  EXPECT_FLOAT_EQ(ambient.volume(), 0.6f) << "a music source keeps to the music volume";
}

}  // namespace
}  // namespace bd::test
