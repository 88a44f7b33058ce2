// SPDX-License-Identifier: Apache-2.0
// What the player hears. The game's sound goes to SDL's "disk" audio driver, which writes the mixed
// output to a file as the mixing thread makes it (faster than real time: it waits a millisecond a
// buffer). The game is stepped by frames into a state, then the recording of that state is read
// back: the music, the click and the engine at the stored volumes, the engine's pitch with the
// revs, and silence from the effects while a level is paused or over.
#include "extras_fixture.h"

#include "app/app_pause.h"
#include "level/main_script.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_overlay.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/engine_voice.h"
#include "platform/audio/game/game_audio.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"
#include "track/sound_manager.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace bd::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr std::uintmax_t kFrameBytes = 4;  // 16-bit stereo
// Bytes that may still be on their way to the file when the game changes something (the stdio and
// mixing buffers): what lies beyond them was mixed after the change.
constexpr std::uintmax_t kInFlight = 64 * 1024;

double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (auto v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

double energy(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (auto v : s) sum += static_cast<double>(v) * v;
  return sum;
}

double crossingsPerSecond(const std::vector<std::int16_t>& s) {
  int n = 0;
  for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return s.empty() ? 0 : n * static_cast<double>(kRate) / static_cast<double>(s.size());
}

// SDL's mixer scales a channel by a whole number out of 128.
double mixed(float volume) { return std::lround(volume * 128.0f) / 128.0; }

class HeardTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    m_file = fs::temp_directory_path() / ("busdrive_heard_" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    if (!m_audio.open()) GTEST_SKIP() << "SDL's disk audio driver is not available";
    m_audio.install();
    // No advert comes up by itself: the game's sound waits behind one, and these listen to the game.
    AdNetworkSettings::setFill(false);
    loadGameScene(0);
    DataStorage::MusicVolume(0.6f);
    DataStorage::SoundVolume(0.8f);
  }
  void TearDown() override {
    m_audio.uninstall();
    m_audio.close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::error_code ec;
    fs::remove(m_file, ec);
    ExtrasTest::TearDown();
  }

  // Bytes of mixed sound written so far.
  std::uintmax_t written() const {
    std::error_code ec;
    const auto n = fs::file_size(m_file, ec);
    return ec ? 0 : n;
  }
  // The left channel of `frames` frames mixed from `from` on (bytes into the file), once the
  // mixing thread has written them.
  std::vector<std::int16_t> heard(std::uintmax_t from, std::size_t frames) const {
    const std::uintmax_t until = from + frames * kFrameBytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (written() < until && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the mixing thread's progress
    std::vector<std::int16_t> stereo(frames * 2), left(frames);
    std::ifstream in(m_file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(stereo.data()), static_cast<std::streamsize>(stereo.size() * 2));
    EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(stereo.size() * 2)) << "the recording stopped";
    for (std::size_t i = 0; i < frames; ++i) left[i] = stereo[2 * i];
    return left;
  }
  // What is heard from now on, once whatever was mixed before the last change is past.
  std::vector<std::int16_t> heardNow(std::size_t frames) const { return heard(written() + kInFlight, frames); }

  static void mainMenu() {
    SettingsStore& s = SettingsStore::instance();
    s.setInt("UserConsent", 1);
    s.setInt("initReward", 1);
    s.setInt("DailyCalendar.Claimed", 1);
    s.setString("DailyCalendar.Date", "2099-01-01");
    SceneManager::get().loadScene("MainMenu");
    frames(2);
  }
  static void level5WithoutItsAmbientBed() {
    SettingsStore::instance().setString("SimpleMode", "true");
    DataStorage::CurrentMode(0);
    DataStorage::current_level = 5;
    SceneManager::get().loadScene("GamePlay");
    frames(2);
    ASSERT_TRUE(press("Canvas/StartPanel/StartButton"));
    object("Levels/Level 5/Ambient Sound").setActive(false);
    frames(1);
  }
  static VehicleController& bus() { return *MainScript::Instance()->Player->getBehaviour<VehicleController>(); }
  const PcmClip& clip(const char* name) { return *m_clips.get(name); }

  GameAudio m_audio;
  ClipLibrary m_clips;
  fs::path m_file;
};

TEST_F(HeardTest, TheMenuTuneAndItsCompleteTunePlayAtTheStoredMusicVolume) {
  mainMenu();
  const PcmClip& menu = clip("music_menu");
  // A whole loop, which sounds as loud wherever it starts.
  const auto loop = heardNow(menu.samples.size());
  EXPECT_NEAR(rms(loop) / rms(menu.samples), mixed(0.6f), 0.01);

  DataStorage::MusicVolume(0.3f);
  frames(1);
  EXPECT_NEAR(rms(heardNow(menu.samples.size())) / rms(menu.samples), mixed(0.3f), 0.01);

  DataStorage::MusicVolume(0.6f);
  level5WithoutItsAmbientBed();
  MainScript::Instance()->OnLevelComplete(1);
  frames(2);
  const PcmClip& complete = clip("music_complete");
  EXPECT_NEAR(rms(heardNow(complete.samples.size())) / rms(complete.samples), mixed(0.3f), 0.01)
      << "the complete tune at half the music volume, and nothing else: the engine has stopped";
}

TEST_F(HeardTest, AButtonClicksOnceAtTheStoredSoundVolume) {
  DataStorage::MusicVolume(0.0f);
  mainMenu();
  const auto quiet = heardNow(kRate / 4);
  EXPECT_EQ(rms(quiet), 0.0) << "with the music off nothing sounds";
  const std::uintmax_t before = written();
  ASSERT_TRUE(press("Canvas/MainMenuPanal/SettingsButton"));
  const PcmClip& click = clip("click");
  const auto withClick = heard(before, (kInFlight / kFrameBytes) + click.samples.size() + kRate / 10);
  EXPECT_NEAR(std::sqrt(energy(withClick) / energy(click.samples)), mixed(0.8f), 0.01) << "one click, at 0.8";
}

TEST_F(HeardTest, TheEngineHumsAtTheSoundVolumeAndItsPitchFollowsTheRevs) {
  DataStorage::MusicVolume(0.0f);
  level5WithoutItsAmbientBed();
  const PcmClip& hum = clip("engine");
  // Standing: the hum at its idle speed, at the stored sound volume.
  AudioSource& engine = *bus().object().getBehaviour<AudioSource>();
  const float idlePitch = engine.pitch();
  const auto idle = heardNow(2 * kRate);
  EXPECT_NEAR(rms(idle) / rms(hum.samples), mixed(0.8f), 0.03);
  // Flat out for a few seconds: the revs, and with them the hum, go up.
  VehicleController::setInputOverride(DriveInput{1, 0, 0, 0});
  seconds(4.0f);
  VehicleController::setInputOverride(std::nullopt);
  const float fastPitch = engine.pitch();
  const auto fast = heardNow(kRate);
  ASSERT_GT(fastPitch, idlePitch + 0.3f) << "the bus revved up";
  const auto rate = [](float pitch) {
    return std::clamp(pitch, EngineResampler::kIdleRate, EngineResampler::kFullRate);
  };
  EXPECT_NEAR(crossingsPerSecond(fast) / crossingsPerSecond(idle), rate(fastPitch) / rate(idlePitch), 0.08)
      << "the hum rises in proportion to the engine's speed";
}

TEST_F(HeardTest, EffectsFallSilentWhileALevelIsPausedOrOver) {
  DataStorage::MusicVolume(0.0f);
  for (bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "paused" : "failed");
    SettingsStore::instance().setString("SimpleMode", "true");
    DataStorage::CurrentMode(0);
    DataStorage::current_level = 5;
    SceneManager::get().loadScene("GamePlay");
    frames(2);
    ASSERT_TRUE(press("Canvas/StartPanel/StartButton"));
    frames(2);
    EXPECT_GT(rms(heardNow(kRate / 2)), 100.0) << "the engine and the town are heard while driving";
    if (pause) {
      MainScript::Instance()->PauseButton();
      seconds(0.5f);
    } else {
      // The clock runs out and the player turns the second chance down.
      MainScript::Instance()->TimeRewardedPanel();
      seconds(1.2f);
      MainScript::Instance()->WatchVideoClose();
      frames(2);
    }
    EXPECT_EQ(rms(heardNow(kRate / 2)), 0.0);
    Time::setTimeScale(1.0f);
  }
}

TEST_F(HeardTest, TheGamesSoundWaitsBehindAFullScreenAdvertAndGoesOnAfter) {
  level5WithoutItsAmbientBed();
  ASSERT_GT(rms(heardNow(kRate / 2)), 100.0) << "the engine and the music are heard while driving";
  ASSERT_TRUE(FullScreenAdvert::open({"Advert", 5.0, "Advert ends in ", "Tap X to close the advert"}, nullptr, nullptr));
  EXPECT_TRUE(AppPause::get().behindAdvert());
  EXPECT_EQ(rms(heardNow(kRate / 2)), 0.0) << "nothing of the game is heard behind the advert";
  // A sound that starts meanwhile waits too, and the play state the game reads stands still.
  AudioDevice& device = m_audio.device();
  const VoiceId late = device.createVoice();
  device.play(late, &clip("music_menu"), 1.0f, true);
  EXPECT_EQ(rms(heardNow(kRate / 4)), 0.0);
  m_audio.update(3.0);
  EXPECT_EQ(device.position(late), 0.0);
  EXPECT_TRUE(device.enginePlaying());
  FullScreenAdvert::close();
  EXPECT_FALSE(AppPause::get().behindAdvert());
  EXPECT_GT(rms(heardNow(kRate / 2)), 100.0) << "the sound goes on once the advert has gone";
  m_audio.update(0.5);
  EXPECT_DOUBLE_EQ(device.position(late), 0.5);
  device.destroyVoice(late);
}

}  // namespace
}  // namespace bd::test
