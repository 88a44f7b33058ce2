#pragma once
// SPDX-License-Identifier: Apache-2.0
// Tests on the test track (scenes/test_track.json): one of each track object on a straight road
// along +z, a gameplay controller with its panels, and the real bus on the real physics. Every
// test loads the track fresh, presses the start control and then drives the bus with pedal and
// steering inputs or puts it somewhere at rest, as the headless driver's `drive` and `place` do.
#include "level/main_script.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/scene.h"
#include "platform/physics/components/physics_components.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bd::test {

constexpr float kHalfBus = 5.5f;  // half the bus's length, metres

class TrackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ---- time ----
  static void frames(int n);
  // Frames worth `s` seconds of game time at time scale 1.
  static void seconds(float s);
  // Runs frames until `done` holds (checked before each frame); false when `limit` seconds of
  // frames pass first.
  static bool until(const std::function<bool()>& done, float limit);

  // ---- the bus ----
  static MainScript& main();
  static const UIObj& ui() { return main().CanvasObj; }
  static VehicleController& bus();
  static Vec3 busPosition();
  static float speed();
  static void drive(float gas, float brake = 0.0f, float steer = 0.0f, float handbrake = 0.0f);
  // Pedals off, handbrake on (the brake pedal of a bus at rest backs it up).
  static void hold();
  // Puts the bus there at rest (yaw in degrees) and holds it with the handbrake.
  static void place(float x, float y, float z, float yaw = 0.0f);
  // Drives at about `kmh` (gas below it, a touch of brake well above it) until `done` holds or
  // `limit` seconds pass; false on the limit. Steering stays at `steer`.
  static bool cruise(float kmh, const std::function<bool()>& done, float limit, float steer = 0.0f);
  // Brakes to a stop, holds it and waits for it to settle; false if it does not stop in time.
  static bool stop();

  // ---- the scene ----
  static SceneObject& object(const std::string& path);
  static bool exists(const std::string& path);
  static bool shown(const std::string& path);
  template <class T>
  static T& behaviour(const std::string& path) {
    T* b = object(path).getBehaviour<T>();
    if (!b) throw std::runtime_error("no such behaviour on '" + path + "'");
    return *b;
  }
  static bool press(const std::string& path);
  static int logCount(const std::string& text);
};

}  // namespace bd::test
