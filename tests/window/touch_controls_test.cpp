// SPDX-License-Identifier: Apache-2.0
// The on-screen driving controls and the UI's pointers through the game input: pedals and
// steering buttons held by several pointers at once, the steering wheel, tilt and its calibration,
// keyboard and gamepad, and the pointer bridge's presses, drags and releases.
#include "window_fixture.h"

#include "platform/input/game/game_input.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"

namespace bd {
namespace {

// The gameplay screen's controls, placed at known spots of the 1280x720 layout.
const char* kControls = R"({"objects": [
  {"name": "Bus", "behaviours": [{"type": "VehicleController"}]},
  {"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
    {"name": "GasPedal", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [1100, 500], "sizeDelta": [150, 200]}},
      {"type": "Image"}, {"type": "Selectable", "fields": {"targetGraphic": "Canvas/GasPedal"}}]},
    {"name": "BrakePedal", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [900, 500], "sizeDelta": [150, 200]}},
      {"type": "Image"}, {"type": "Selectable"}]},
    {"name": "SteerLeft", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [20, 550], "sizeDelta": [150, 150]}},
      {"type": "Image"}, {"type": "Selectable"}]},
    {"name": "SteerRight", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [200, 550], "sizeDelta": [150, 150]}},
      {"type": "Image"}, {"type": "Selectable"}]},
    {"name": "SteeringWheel", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [400, 300], "sizeDelta": [200, 200]}},
      {"type": "Image"}]},
    {"name": "Centre", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [600, 20], "sizeDelta": [120, 60]}},
      {"type": "Image"}, {"type": "TiltCalibration"},
      {"type": "Button", "fields": {"onClick": [{"target": "Canvas/Centre", "type": "TiltCalibration", "op": "SetCentre"}]}}]},
    {"name": "Volume", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [100, 100], "sizeDelta": [400, 40]}},
      {"type": "Image"}, {"type": "Slider"}]}
  ]}]})";

// The wheel's centre and radius as placed above.
const Vec2 kWheelCentre{500, 400};
constexpr float kWheelRadius = 100;

PointerSample touch(int id, Vec2 at, bool pressed = false) {
  PointerSample p;
  p.id = id;
  p.position = p.pressPosition = at;
  p.held = true;
  p.pressed = pressed;
  return p;
}

class TouchControlsTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    registerVehicleComponents();
    loadScene(kControls, "Controls");
    VehicleController::setMobileInput(MobileInputMode::TouchButtons);
    DrivingInput::setTiltCentre(0);
    input.install();
  }
  void TearDown() override {
    input.uninstall();
    VehicleController::setMobileInput(MobileInputMode::TouchButtons);
    WindowTest::TearDown();
  }
  // One frame with these pointers, `seconds` long.
  void step(std::vector<PointerSample> pointers, float seconds = 1.0f / 60.0f) {
    InputFrame f;
    f.pointers = std::move(pointers);
    input.frame(f, seconds);
  }
  void stepFrame(const InputFrame& f, float seconds = 1.0f / 60.0f) { input.frame(f, seconds); }
  DriveInput drive() { return input.driving().compute(); }
  static Vec2 centreOf(const char* path) { return uiBoxOf(*findObject(path)).center(); }
  // A pointer at `degrees` clockwise from the wheel's right, `fraction` of its radius out.
  static Vec2 onWheel(float degrees, float fraction = 0.8f) {
    const float a = degrees * kDegToRad;
    return kWheelCentre + Vec2(std::cos(a), std::sin(a)) * kWheelRadius * fraction;
  }

  GameInput input;
};

TEST_F(TouchControlsTest, GasAndSteeringHeldByTwoFingersAtOnce) {
  const Vec2 gas = centreOf("Canvas/GasPedal"), right = centreOf("Canvas/SteerRight");
  step({touch(1, gas, true)});
  step({touch(1, gas), touch(2, right, true)});
  DriveInput d = drive();
  EXPECT_FLOAT_EQ(d.gas, 1);
  EXPECT_FLOAT_EQ(d.steer, 1);
  EXPECT_FLOAT_EQ(d.brake, 0);

  // The steering finger lifts: the pedal stays down.
  PointerSample lift = touch(2, right);
  lift.held = false;
  lift.released = true;
  step({touch(1, gas), lift});
  d = drive();
  EXPECT_FLOAT_EQ(d.gas, 1);
  EXPECT_FLOAT_EQ(d.steer, 0);

  // The bus's controller drives with it: its physics steps read the installed player input.
  step({touch(1, gas), touch(3, centreOf("Canvas/SteerLeft"), true)});
  frames(3);
  VehicleController* bus = findObjectOfType<VehicleController>();
  ASSERT_NE(bus, nullptr);
  EXPECT_FLOAT_EQ(bus->gasInput(), 1);
  EXPECT_FLOAT_EQ(bus->steerInput(), -1);
}

TEST_F(TouchControlsTest, BothSteeringButtonsCancelAndBrakeIsItsOwnPedal) {
  step({touch(1, centreOf("Canvas/SteerLeft"), true), touch(2, centreOf("Canvas/SteerRight"), true),
        touch(3, centreOf("Canvas/BrakePedal"), true)});
  const DriveInput d = drive();
  EXPECT_FLOAT_EQ(d.steer, 0);
  EXPECT_FLOAT_EQ(d.brake, 1);
  EXPECT_FLOAT_EQ(d.gas, 0);
}

TEST_F(TouchControlsTest, APedalHiddenWhileHeldStopsCounting) {
  step({touch(1, centreOf("Canvas/GasPedal"), true)});
  ASSERT_FLOAT_EQ(drive().gas, 1);
  findObject("Canvas/GasPedal")->setActive(false);
  step({touch(1, centreOf("Canvas/GasPedal"))});
  EXPECT_FLOAT_EQ(drive().gas, 0);
}

TEST_F(TouchControlsTest, ALostTouchLetsGoWithoutClicking) {
  int clicks = 0;
  Button* centre = findObject("Canvas/Centre")->getBehaviour<Button>();
  centre->clicked.subscribe(centre, "count", [&] { ++clicks; });
  step({touch(1, centreOf("Canvas/GasPedal"), true), touch(2, centreOf("Canvas/Centre"), true)});
  ASSERT_FLOAT_EQ(drive().gas, 1);
  step(std::vector<PointerSample>{});  // both pointers gone without a release
  EXPECT_FLOAT_EQ(drive().gas, 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(centre->pressed());
}

TEST_F(TouchControlsTest, ButtonsClickOnReleaseInsideOnly) {
  int clicks = 0;
  Button* centre = findObject("Canvas/Centre")->getBehaviour<Button>();
  centre->clicked.subscribe(centre, "count", [&] { ++clicks; });
  const Vec2 at = centreOf("Canvas/Centre");
  step({touch(0, at, true)});
  EXPECT_TRUE(centre->pressed());
  EXPECT_EQ(clicks, 0) << "nothing happens on the press";
  PointerSample up = touch(0, at);
  up.held = false;
  up.released = true;
  step({up});
  EXPECT_EQ(clicks, 1);

  // Pressed, dragged off and released outside: no click.
  step({touch(0, at, true)});
  PointerSample away = touch(0, at + Vec2(400, 300));
  away.pressPosition = at;
  away.held = false;
  away.released = true;
  step({away});
  EXPECT_EQ(clicks, 1);

  // Pressed and released within one frame, inside: one click.
  PointerSample tap = touch(0, at, true);
  tap.held = false;
  tap.released = true;
  step({tap});
  EXPECT_EQ(clicks, 2);
}

TEST_F(TouchControlsTest, ADragAcrossASliderFollowsThePointer) {
  Slider* s = findObject("Canvas/Volume")->getBehaviour<Slider>();
  PointerSample p = touch(1, {110, 120}, true);
  step({p});
  EXPECT_NEAR(s->value(), 0.025f, 1e-4f);
  p.pressed = false;
  p.position = {400, 125};
  step({p});
  EXPECT_NEAR(s->value(), 0.75f, 1e-4f);
  p.position = {900, 500};  // beyond the end, still held
  step({p});
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

TEST_F(TouchControlsTest, TheSteeringWheelTurnsWithADragAndReturnsWhenLetGo) {
  VehicleController::setMobileInput(MobileInputMode::SteeringWheel);
  // Grab at twelve o'clock (-90 degrees clockwise from the right), drag to three o'clock.
  PointerSample p = touch(1, onWheel(-90), true);
  step({p});
  EXPECT_TRUE(input.driving().wheelHeld());
  p.pressed = false;
  for (float a = -80; a <= 0; a += 10) {
    p.position = onWheel(a);
    step({p});
  }
  EXPECT_NEAR(input.driving().wheelAngle(), 90.0f, 1e-3f);
  EXPECT_NEAR(drive().steer, 90.0f / DrivingInput::kWheelMaxAngle, 1e-4f);
  // The image turns with it: a clockwise turn is a negative roll.
  EXPECT_NEAR(deltaAngle(0, findObject("Canvas/SteeringWheel")->transform().localEulerAngles().z), -90.0f, 1e-3f);
  // The steering buttons do nothing in this mode.
  step({p, touch(2, centreOf("Canvas/SteerLeft"), true)});
  EXPECT_NEAR(drive().steer, 90.0f / DrivingInput::kWheelMaxAngle, 1e-4f);

  // Let go: back to the centre at the return speed (90 degrees take 1/6 s).
  step(std::vector<PointerSample>{}, 0.1f);
  EXPECT_FALSE(input.driving().wheelHeld());
  EXPECT_NEAR(input.driving().wheelAngle(), 90.0f - DrivingInput::kWheelReturnSpeed * 0.1f, 1e-3f);
  step(std::vector<PointerSample>{}, 0.1f);
  EXPECT_FLOAT_EQ(input.driving().wheelAngle(), 0.0f);
  EXPECT_FLOAT_EQ(drive().steer, 0.0f);
}

TEST_F(TouchControlsTest, TheWheelStopsAtFullLockAndIgnoresTheHubAndOtherPlaces) {
  VehicleController::setMobileInput(MobileInputMode::SteeringWheel);
  // A press off the wheel does not grab it.
  step({touch(1, kWheelCentre + Vec2(kWheelRadius * 1.2f, 0), true)});
  EXPECT_FALSE(input.driving().wheelHeld());
  step(std::vector<PointerSample>{});
  // A full turn and more, anticlockwise: it stops at full lock to the left.
  PointerSample p = touch(1, onWheel(0), true);
  step({p});
  p.pressed = false;
  for (float a = -10; a >= -400; a -= 10) {
    p.position = onWheel(a);
    step({p});
  }
  EXPECT_FLOAT_EQ(input.driving().wheelAngle(), -DrivingInput::kWheelMaxAngle);
  EXPECT_FLOAT_EQ(drive().steer, -1.0f);
  // Across the hub the angle is unreliable: the wheel keeps its place.
  p.position = kWheelCentre + Vec2(1, 1);
  step({p});
  EXPECT_FLOAT_EQ(input.driving().wheelAngle(), -DrivingInput::kWheelMaxAngle);
}

TEST_F(TouchControlsTest, TiltSteersPastItsDeadZoneFromTheCalibratedCentre) {
  VehicleController::setMobileInput(MobileInputMode::Tilt);
  auto tilted = [&](float x) {
    InputFrame f;
    f.tilt = {x, 0, 0};
    stepFrame(f);
    return drive().steer;
  };
  EXPECT_FLOAT_EQ(tilted(0.04f), 0.0f) << "inside the dead zone";
  EXPECT_NEAR(tilted(0.25f), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(tilted(0.9f), 1.0f);
  EXPECT_FLOAT_EQ(tilted(-0.9f), -1.0f);

  // Held at 0.25 g, the calibration button makes that straight ahead.
  tilted(0.25f);
  Button* centre = findObject("Canvas/Centre")->getBehaviour<Button>();
  ASSERT_TRUE(UiSystem::press(*centre));
  EXPECT_FLOAT_EQ(DrivingInput::tiltCentre(), 0.25f);
  EXPECT_FLOAT_EQ(tilted(0.25f), 0.0f);
  EXPECT_NEAR(tilted(0.0f), -0.5f, 1e-5f);

  // Tilt does not steer in the other modes.
  VehicleController::setMobileInput(MobileInputMode::TouchButtons);
  EXPECT_FLOAT_EQ(tilted(0.9f), 0.0f);
}

struct DeviceCase {
  const char* name;
  std::vector<Key> keys;
  float stickX, leftTrigger, rightTrigger;
  bool padA;
  DriveInput expected;
};

TEST_F(TouchControlsTest, KeyboardAndGamepadDriveInEveryMode) {
  const DeviceCase cases[] = {
      {"arrows", {Key::Up, Key::Left}, 0, 0, 0, false, {1, 0, -1, 0}},
      {"wasd", {Key::S, Key::D, Key::Space}, 0, 0, 0, false, {0, 1, 1, 1}},
      {"left and right cancel", {Key::Left, Key::D}, 0, 0, 0, false, {0, 0, 0, 0}},
      {"pad", {}, -0.5f, 0.25f, 0.75f, true, {0.75f, 0.25f, -0.5f, 1}},
      {"pad and keys add up within lock", {Key::Right}, 0.5f, 0, 0.3f, false, {0.3f, 0, 1, 0}},
  };
  for (MobileInputMode mode : {MobileInputMode::TouchButtons, MobileInputMode::SteeringWheel, MobileInputMode::Tilt}) {
    VehicleController::setMobileInput(mode);
    for (const DeviceCase& c : cases) {
      SCOPED_TRACE(c.name);
      InputFrame f;
      for (Key k : c.keys) f.held[static_cast<std::size_t>(k)] = true;
      // In the tilt mode the keyboard is also the tilt when there is no sensor; the sensor is level here.
      f.pad.connected = c.stickX != 0 || c.leftTrigger != 0 || c.rightTrigger != 0 || c.padA;
      f.pad.leftStick.x = c.stickX;
      f.pad.leftTrigger = c.leftTrigger;
      f.pad.rightTrigger = c.rightTrigger;
      f.pad.held[static_cast<std::size_t>(PadButton::A)] = c.padA;
      stepFrame(f);
      const DriveInput d = drive();
      EXPECT_FLOAT_EQ(d.gas, c.expected.gas);
      EXPECT_FLOAT_EQ(d.brake, c.expected.brake);
      EXPECT_FLOAT_EQ(d.steer, c.expected.steer);
      EXPECT_FLOAT_EQ(d.handbrake, c.expected.handbrake);
    }
  }
}

TEST_F(TouchControlsTest, AScreenWithoutTheControlsDrivesOnlyByKeys) {
  SceneManager::get().shutdown();
  loadScene(R"({"objects": [{"name": "Canvas", "behaviours": [{"type": "Canvas"}]}]})", "Bare");
  for (MobileInputMode mode : {MobileInputMode::TouchButtons, MobileInputMode::SteeringWheel, MobileInputMode::Tilt}) {
    VehicleController::setMobileInput(mode);
    step({touch(1, {1175, 600}, true), touch(2, kWheelCentre, true)});
    const DriveInput d = drive();
    EXPECT_FLOAT_EQ(d.gas, 0);
    EXPECT_FLOAT_EQ(d.steer, 0);
    step(std::vector<PointerSample>{});
  }
}

TEST_F(TouchControlsTest, UninstallingHandsTheControllerBackItsEmptyInput) {
  ASSERT_TRUE(VehicleController::playerInput());
  input.uninstall();
  EXPECT_FALSE(VehicleController::playerInput());
  EXPECT_FALSE(Input::getKey(Key::Up));
}

}  // namespace
}  // namespace bd
