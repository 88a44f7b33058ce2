// SPDX-License-Identifier: Apache-2.0
#include "track_fixture.h"

#include "../support/game_fixture.h"

#include "ads/ads.h"
#include "ads/plugins_initialization.h"
#include "level/level.h"
#include "platform/audio/model/audio_model.h"
#include "platform/device/device.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/render/model/render_model.h"
#include "platform/services/services.h"
#include "platform/store/settings_store.h"
#include "progress/progress.h"
#include "remote/remote.h"
#include "remote/remote_config.h"
#include "track/track.h"

#include <algorithm>
#include <cmath>

namespace bd::test {

namespace {

// Loads the test track into a freshly reset game, drives the bus through a global input override
// and steps the runtime frame by frame. Waiting goes through until(), which cruise() and stop()
// build on by setting the pedals inside its condition. Lookups throw when something is absent, as
// they return references and can't use ASSERT. Input set by a helper stays in force until the next
// call or TearDown.
const std::filesystem::path kTrackFile = std::filesystem::path(BD_SOURCE_DIR) / "tests" / "track" / "scenes" / "test_track.json";

}  // namespace

void TrackTest::SetUp() {
  registerGame();
  resetGameWorld();
  // The level's allowance applies as it is (no difficulty reduction).
  SettingsStore::instance().setString("SimpleMode", "true");
  std::string error;
  // ASSERT only leaves SetUp, so the steps below never run on a scene that failed to load.
  ASSERT_TRUE(SceneManager::get().loadFile(kTrackFile, "TestTrack", 7, &error)) << error;
  frames(1);  // the controller sets the level up before its first frame
  ASSERT_NE(MainScript::Instance(), nullptr);
  ASSERT_TRUE(press("Canvas/StartButton"));
  frames(30);  // the bus settles on its wheels at the start
}

void TrackTest::TearDown() {
  // The override and the keys outlive the scene, so both are cleared here or they would steer the
  // next test.
  VehicleController::setInputOverride(std::nullopt);
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  PhysicsSystem::get().resetForTests();
  TrackKeys::get() = TrackKeys{};
  Time::setTimeScale(1.0f);
}

void TrackTest::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

void TrackTest::seconds(float s) {
  // The small subtraction absorbs float error: 1.5 s at 60 frames a second may come out just above
  // 90 and would round up to 91.
  frames(static_cast<int>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-3f)));
}

// The condition is tested before each frame and once more after the last, so one that already
// holds costs no frames. It may also set the input for the coming frame.
bool TrackTest::until(const std::function<bool()>& done, float limit) {
  const int maxFrames = static_cast<int>(std::ceil(limit / Runtime::get().fixedFrameTime()));
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    frames(1);
  }
  return done();
}

MainScript& TrackTest::main() {
  MainScript* m = MainScript::Instance();
  if (!m) throw std::runtime_error("no MainScript in the loaded scenes");
  return *m;
}

VehicleController& TrackTest::bus() {
  SceneObject* b = main().Player.get();
  VehicleController* v = b ? b->getBehaviour<VehicleController>() : nullptr;
  if (!v) throw std::runtime_error("no bus in play");
  return *v;
}

Vec3 TrackTest::busPosition() { return bus().transform().position(); }
float TrackTest::speed() { return bus().speed(); }

void TrackTest::drive(float gas, float brake, float steer, float handbrake) {
  VehicleController::setInputOverride(DriveInput{gas, brake, steer, handbrake});
}

void TrackTest::hold() { drive(0.0f, 0.0f, 0.0f, 1.0f); }

void TrackTest::place(float x, float y, float z, float yaw) {
  // Pulls the handbrake first, so gas left over from earlier driving doesn't carry the bus off its
  // new spot.
  hold();
  bus().place({x, y, z}, yaw);
}

bool TrackTest::cruise(float kmh, const std::function<bool()>& done, float limit, float steer) {
  return until(
      [&] {
        const float v = speed();
        // Full gas below the target, coasting up to 3 km/h above it, light braking beyond. For 20
        // km/h, 19 gets gas, 22 rolls and 24 brakes.
        drive(v < kmh ? 1.0f : 0.0f, v > kmh + 3.0f ? 0.3f : 0.0f, steer);
        return done();
      },
      limit);
}

bool TrackTest::stop() {
  // The brake pedal reverses a bus that stands: brake while rolling, then the handbrake.
  const bool stopped = until(
      [] {
        if (speed() > 1.0f) drive(0.0f, 1.0f);
        else hold();
        return speed() < 0.05f;
      },
      15.0f);
  // If the limit ran out, the brake pedal may still be down; this leaves the handbrake on either
  // way.
  hold();
  frames(30);
  return stopped;
}

SceneObject& TrackTest::object(const std::string& path) {
  SceneObject* o = findObject(path);
  if (!o) throw std::runtime_error("no object '" + path + "'");
  return *o;
}

bool TrackTest::exists(const std::string& path) { return findObject(path) != nullptr; }

// Throws for an unknown path instead of returning false, so a mistyped name can't pass as hidden.
bool TrackTest::shown(const std::string& path) { return object(path).activeInHierarchy(); }

bool TrackTest::press(const std::string& path) {
  Button* b = object(path).getBehaviour<Button>();
  return b && UiSystem::press(*b);
}

int TrackTest::logCount(const std::string& text) {
  const auto lines = log::lines();
  // Counts lines, not occurrences, and matches anywhere in a line.
  return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                        [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace bd::test
