// SPDX-License-Identifier: Apache-2.0
// The event translation: synthetic SDL events in, per-frame input state out. No window needed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/input/input_devices.h"
#include "platform/input/input_state.h"

namespace bd {
namespace {

// The key code stays zero and just the scancode is filled in, so the translation has to work from
// the physical key.
SDL_Event key(SDL_Scancode s, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = s;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The which field stays 0, which marks a real mouse; a test that wants a touch-made click sets it
// afterwards.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Position and relative motion are given separately and need not agree. SDL counts y downwards, so
// a negative dy is a move up.
SDL_Event mouseMove(int x, int y, int dx, int dy, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

// SDL gives finger positions as fractions of the window: x 0.25 in a window 1280 wide is pixel
// 320. The touch id of 1 keeps these apart from touches that SDL makes out of mouse events.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// For a size change the two data fields carry the new width and height; the other window events
// used here leave them at zero.
SDL_Event windowEvent(Uint8 what, int d1 = 0, int d2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = d1;
  e.window.data2 = d2;
  return e;
}

// One frame: a new frame begins, then the events arrive.
void frame(InputState& s, std::vector<SDL_Event> events) {
  // The order matters: beginFrame() drops the previous frame's edges and deltas, so calling it
  // after the translation would wipe out what the events had just set.
  s.beginFrame();
  translateEvents(s, events);
}

// The window has the size of the reference layout, so window pixels and pointer positions are the
// same numbers until a test resizes it.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { state.setWindowSize(1280, 720); }
  InputState state;
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldLastsUntilRelease) {
  frame(state, {key(SDL_SCANCODE_SPACE, true)});
  EXPECT_TRUE(state.keyDown(Key::Space));
  EXPECT_TRUE(state.keyHeld(Key::Space));
  EXPECT_FALSE(state.keyUp(Key::Space));
  // SDL sends auto-repeat as further key-down events. Taking them as presses would fire keyDown()
  // again and again while a key is held.
  frame(state, {key(SDL_SCANCODE_SPACE, true, /*repeat=*/true)});
  EXPECT_FALSE(state.keyDown(Key::Space)) << "auto-repeat is not a new press";
  EXPECT_TRUE(state.keyHeld(Key::Space));
  frame(state, {key(SDL_SCANCODE_SPACE, false)});
  EXPECT_TRUE(state.keyUp(Key::Space));
  EXPECT_FALSE(state.keyHeld(Key::Space));
  frame(state, {});
  EXPECT_FALSE(state.keyUp(Key::Space));
  EXPECT_FALSE(state.anyKeyDown());
}

TEST_F(InputTest, TapWithinOneFrameReportsBothEdges) {
  // Press and release cancel out by the end of the frame, so edges must be recorded as each event
  // arrives. Comparing the held state between frames would lose the tap.
  frame(state, {key(SDL_SCANCODE_C, true), key(SDL_SCANCODE_C, false)});
  EXPECT_TRUE(state.keyDown(Key::C));
  EXPECT_TRUE(state.keyUp(Key::C));
  EXPECT_FALSE(state.keyHeld(Key::C));
}

TEST_F(InputTest, ScancodesMapToTheGamesKeys) {
  // AC_BACK is the Android back button and shares Escape, so one check serves both. F5 stands for
  // the keys without a mapping.
  const std::pair<SDL_Scancode, Key> table[] = {
      {SDL_SCANCODE_LEFT, Key::Left},   {SDL_SCANCODE_RIGHT, Key::Right}, {SDL_SCANCODE_UP, Key::Up},
      {SDL_SCANCODE_DOWN, Key::Down},   {SDL_SCANCODE_W, Key::W},         {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_S, Key::S},         {SDL_SCANCODE_D, Key::D},         {SDL_SCANCODE_SPACE, Key::Space},
      {SDL_SCANCODE_C, Key::C},         {SDL_SCANCODE_X, Key::X},         {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape}, {SDL_SCANCODE_F11, Key::F11},
      {SDL_SCANCODE_RETURN, Key::Return}, {SDL_SCANCODE_F5, Key::Unknown}};
  for (auto [sc, k] : table) EXPECT_EQ(keyFromScancode(sc), k) << SDL_GetScancodeName(sc);
  // An unmapped key must not count as "any key" either.
  frame(state, {key(SDL_SCANCODE_F5, true)});
  EXPECT_FALSE(state.anyKeyDown());
}

TEST_F(InputTest, MouseAxesAreFrameDeltasScaledAndUpIsPositive) {
  // The relative motions of all events in the frame are added up: (0 + 10 + 20) x 0.1 = 3.0
  // across. Vertically the -5 has its sign turned before scaling, which gives 0.5.
  frame(state, {mouseMove(100, 100, 0, 0), mouseMove(110, 95, 10, -5), mouseMove(130, 95, 20, 0)});
  EXPECT_FLOAT_EQ(state.axis("Mouse X"), 3.0f);  // 30 pixels x 0.1
  EXPECT_FLOAT_EQ(state.axis("Mouse Y"), 0.5f);  // 5 pixels up
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Two wheel steps x 0.1 give 0.2. With the direction flipped, SDL reports the opposite sign, so
  // the same 2 has to read as -0.2.
  wheel.wheel.preciseY = 2;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  // The wheel frame has no motion event, so Mouse X must fall back to zero instead of keeping the
  // 3.0.
  frame(state, {wheel});
  EXPECT_FLOAT_EQ(state.axis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(state.axis("Mouse ScrollWheel"), 0.2f);
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  frame(state, {wheel});
  EXPECT_FLOAT_EQ(state.axis("Mouse ScrollWheel"), -0.2f);
  // An unknown axis name reads as zero and is not an error.
  EXPECT_FLOAT_EQ(state.axis("No Such Axis"), 0.0f);
}

TEST_F(InputTest, MousePressDragRelease) {
  frame(state, {mouseMove(100, 200, 0, 0), mouseButton(true, 100, 200)});
  // Number 0 belongs to the mouse; fingers are numbered from 1.
  const Pointer* p = state.pointer(0);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->pressed);
  EXPECT_TRUE(p->held);
  EXPECT_FALSE(p->touch);
  EXPECT_EQ(p->pressPosition, glm::vec2(100, 200));
  frame(state, {mouseMove(150, 220, 50, 20)});
  // The pointer is looked up again after each frame, because the set of pointers can change
  // between frames.
  p = state.pointer(0);
  EXPECT_FALSE(p->pressed);
  EXPECT_TRUE(p->held);
  EXPECT_EQ(p->delta, glm::vec2(50, 20));
  EXPECT_EQ(p->position, glm::vec2(150, 220));
  frame(state, {mouseButton(false, 150, 220)});
  p = state.pointer(0);
  EXPECT_TRUE(p->released);
  EXPECT_FALSE(p->held);
  // The press position outlives the release, so code that handles the release can still work out
  // the whole drag, here (50, 20).
  EXPECT_EQ(p->pressPosition, glm::vec2(100, 200));
  frame(state, {});
  ASSERT_NE(state.pointer(0), nullptr) << "the mouse stays to report hovering";
  EXPECT_FALSE(state.pointer(0)->released);
}

TEST_F(InputTest, OtherMouseButtonsAreHeldButDoNotPressThePointer) {
  frame(state, {mouseButton(true, 10, 10, SDL_BUTTON_RIGHT)});
  EXPECT_TRUE(state.mouseButtonHeld(SDL_BUTTON_RIGHT));
  const Pointer* p = state.pointer(0);
  // Both outcomes are allowed: no mouse pointer yet, or one that merely hovers. A right click must
  // not act as a press on the UI.
  EXPECT_TRUE(p == nullptr || !p->held);
}

TEST_F(InputTest, TwoFingersAtOnceAreTwoPointers) {
  frame(state, {finger(SDL_FINGERDOWN, 11, 0.25f, 0.5f), finger(SDL_FINGERDOWN, 12, 0.75f, 0.5f)});
  ASSERT_EQ(state.pointers().size(), 2u);
  // SDL's finger ids 11 and 12 become the small numbers 1 and 2 in order of arrival.
  const Pointer* a = state.pointer(1);
  const Pointer* b = state.pointer(2);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->touch && a->pressed && a->held);
  // 0.25 x 1280 = 320 and 0.5 x 720 = 360.
  EXPECT_EQ(a->position, glm::vec2(320, 360));
  EXPECT_EQ(b->position, glm::vec2(960, 360));
  // The first finger drags while the second stays; then the second lifts.
  frame(state, {finger(SDL_FINGERMOTION, 11, 0.3f, 0.5f), finger(SDL_FINGERUP, 12, 0.75f, 0.5f)});
  a = state.pointer(1);
  b = state.pointer(2);
  // (0.3 - 0.25) x 1280 = 64, with a tolerance because 0.3 has no exact float value.
  EXPECT_NEAR(a->delta.x, 64, 1e-3f);
  EXPECT_TRUE(a->held);
  EXPECT_FALSE(a->pressed);
  // A lifted finger stays listed for the frame of its release so that the release can be read. The
  // next frame removes it and frees its number.
  EXPECT_TRUE(b->released);
  EXPECT_FALSE(b->held);
  frame(state, {});
  EXPECT_EQ(state.pointers().size(), 1u);
  EXPECT_EQ(state.pointer(2), nullptr);
  // A new touch takes the lowest free number again.
  frame(state, {finger(SDL_FINGERDOWN, 13, 0.5f, 0.5f)});
  ASSERT_NE(state.pointer(2), nullptr);
  EXPECT_TRUE(state.pointer(2)->pressed);
  EXPECT_TRUE(state.pointer(1)->held);
}

TEST_F(InputTest, TouchesGeneratedFromTheMouseAndMiceFromTouchesAreNotDoubled) {
  SDL_Event fake = mouseButton(true, 100, 100);
  // SDL can turn touches into mouse events and mouse events into touches, and marks both kinds
  // with special ids. Unless they are dropped, one contact would show up as two pointers.
  fake.button.which = SDL_TOUCH_MOUSEID;
  SDL_Event fakeFinger = finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  fakeFinger.tfinger.touchId = SDL_MOUSE_TOUCHID;
  frame(state, {fake, mouseMove(5, 5, 1, 1, SDL_TOUCH_MOUSEID), fakeFinger});
  EXPECT_TRUE(state.pointers().empty());
  // The touch-made motion carried a delta of 1, which must not leak into the axis.
  EXPECT_FLOAT_EQ(state.axis("Mouse X"), 0.0f);
}

TEST_F(InputTest, PointerPositionsFollowTheLetterbox) {
  // A 4:3 window has bars top and bottom; a finger at the window's centre is the layout's centre,
  // and window resize events update the mapping.
  frame(state, {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),
                mouseMove(0, 96, 0, 0)});
  // 1024x768 gives scale 0.8 and a view starting at y = 96. The finger is at pixel (512, 384), so
  // x is 512 / 0.8 = 640 and y is (384 - 96) / 0.8 = 360. The resize comes first in the list and
  // must already apply to the events after it.
  EXPECT_EQ(state.pointer(1)->position, glm::vec2(640, 360));
  // Pixel (0, 96) is the top-left corner of the view, just below the top bar.
  EXPECT_EQ(state.pointer(0)->position, glm::vec2(0, 0));
}

TEST_F(InputTest, FocusAndMinimiseReportBackgroundAndForegroundChangesOnce) {
  frame(state, {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MINIMIZED)});
  EXPECT_TRUE(state.inBackground());
  // Losing focus and being minimised are two events but one change, so the second adds nothing.
  ASSERT_EQ(state.appEvents().size(), 1u);
  EXPECT_EQ(state.appEvents()[0], AppEvent::Background);
  // The change is reported for one frame, while inBackground() stays true until something brings
  // the window back.
  frame(state, {});
  EXPECT_TRUE(state.appEvents().empty());
  EXPECT_TRUE(state.inBackground());
  frame(state, {windowEvent(SDL_WINDOWEVENT_RESTORED), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_FALSE(state.inBackground());
  ASSERT_EQ(state.appEvents().size(), 1u);
  EXPECT_EQ(state.appEvents()[0], AppEvent::Foreground);
  // A quick alt-tab away and back within a frame reports both, in order.
  frame(state, {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  // The state is the same at both ends of this frame, so changes must be noted per event;
  // comparing frames would miss them.
  ASSERT_EQ(state.appEvents().size(), 2u);
  EXPECT_EQ(state.appEvents()[0], AppEvent::Background);
  EXPECT_EQ(state.appEvents()[1], AppEvent::Foreground);
  SDL_Event mobile{};
  // On mobile systems the app event takes the place of the window events and must lead to the same
  // state.
  mobile.type = SDL_APP_DIDENTERBACKGROUND;
  frame(state, {mobile});
  EXPECT_TRUE(state.inBackground());
}

TEST_F(InputTest, CloseRequests) {
  frame(state, {windowEvent(SDL_WINDOWEVENT_CLOSE)});
  EXPECT_TRUE(state.quitRequested());
  // A fresh state is needed, since the first one already has its quit flag set and would pass
  // without SDL_QUIT being handled.
  InputState other;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  frame(other, {quit});
  EXPECT_TRUE(other.quitRequested());
}

// The default id 3 is the joystick instance that the events claim to come from; another id plays a
// second pad.
SDL_Event padAxis(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID which = 3) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = which;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

SDL_Event padButton(SDL_GameControllerButton b, bool down, SDL_JoystickID which = 3) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = which;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

TEST_F(InputTest, GamepadStickTriggersAndButtons) {
  frame(state, {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767), padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768),
                padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384), padButton(SDL_CONTROLLER_BUTTON_A, true)});
  const Gamepad& g = state.gamepad();
  // No device-added event was sent, so the first input from a pad is enough to mark it connected.
  EXPECT_TRUE(g.connected);
  // SDL's axis range is uneven, -32768 to 32767, yet both ends must give a full 1.0. The y axis is
  // also turned round, because SDL reports pushing away as negative.
  EXPECT_FLOAT_EQ(g.leftStick.x, 1.0f);
  EXPECT_FLOAT_EQ(g.leftStick.y, 1.0f) << "pushed away is up";
  // 16384 / 32767 is just over 0.5, hence the tolerance.
  EXPECT_NEAR(g.rightTrigger, 0.5f, 1e-3f);
  EXPECT_TRUE(state.padDown(PadButton::A));
  EXPECT_FLOAT_EQ(state.axis("Horizontal"), 1.0f);
  // Inside the dead zone reads zero; a second pad does not disturb the first.
  frame(state, {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000), padAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767, 9),
                padButton(SDL_CONTROLLER_BUTTON_A, false)});
  // 3000 of 32767 is about 0.09 and inside the dead zone. Pad 9's full left push comes later in
  // the same frame, so letting it through would read about -1 here.
  EXPECT_FLOAT_EQ(state.gamepad().leftStick.x, 0.0f);
  EXPECT_FALSE(state.padHeld(PadButton::A));
  EXPECT_TRUE(state.gamepad().up[static_cast<std::size_t>(PadButton::A)]);
  SDL_Event removed{};
  removed.type = SDL_CONTROLLERDEVICEREMOVED;
  // For a removal, which holds the instance id, the same number that the axis and button events
  // carry.
  removed.cdevice.which = 3;
  frame(state, {removed});
  EXPECT_FALSE(state.gamepad().connected);
  // The trigger was still half pressed when the pad went. Without a reset it would stay that way,
  // as no further event can arrive from it.
  EXPECT_FLOAT_EQ(state.gamepad().rightTrigger, 0.0f);
}

TEST_F(InputTest, TiltComesFromSensorThenGamepadThenArrows) {
  frame(state, {key(SDL_SCANCODE_LEFT, true)});
  EXPECT_EQ(state.tiltSource(), TiltSource::Keyboard);
  EXPECT_FLOAT_EQ(state.tilt().x, -1.0f);
  // The left arrow is still held, since no release was sent, so the stick has to win over it and
  // not just fill in for it.
  frame(state, {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)});
  EXPECT_EQ(state.tiltSource(), TiltSource::Gamepad);
  EXPECT_FLOAT_EQ(state.tilt().x, 1.0f);
  SDL_Event sensor{};
  sensor.type = SDL_SENSORUPDATE;
  // Device on its left side, turned a little to the right: gravity leaks onto the device's +y.
  sensor.sensor.data[0] = 9.0f;
  // 3.92266 / 9.80665 = 0.4, so the tilt is measured against standard gravity. Dividing by the
  // length of this vector, about 9.818, would give 0.3995 and miss the tolerance.
  sensor.sensor.data[1] = 3.92266f;
  sensor.sensor.data[2] = 0.0f;
  // Arrow and stick are both still active here, so the sensor has to outrank the two of them.
  frame(state, {sensor});
  EXPECT_EQ(state.tiltSource(), TiltSource::Sensor);
  EXPECT_NEAR(state.tilt().x, 0.4f, 1e-4f);
}

}  // namespace
}  // namespace bd

namespace bd {
namespace {

// The live pump: events pushed onto SDL's queue reach the state and the observer, in order.
TEST(InputDevices, PollFeedsQueuedEventsToObserverAndState) {
  // The dummy driver lets SDL's video start without a display. It must be set before open(),
  // because SDL reads the variable when video starts.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  InputDevices devices;
  ASSERT_TRUE(devices.open());
  InputState state;
  SDL_Event down = key(SDL_SCANCODE_X, true);
  SDL_Event close = windowEvent(SDL_WINDOWEVENT_CLOSE);
  // Pushed after open(), once SDL's event queue is running.
  SDL_PushEvent(&down);
  SDL_PushEvent(&close);
  std::vector<Uint32> seen;
  devices.poll(state, [&](const SDL_Event& e) {
    // SDL may queue events of its own, for example about devices, so just the two pushed types are
    // recorded.
    if (e.type == SDL_KEYDOWN || e.type == SDL_WINDOWEVENT) seen.push_back(e.type);
  });
  EXPECT_EQ(seen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_WINDOWEVENT}));
  EXPECT_TRUE(state.keyDown(Key::X));
  EXPECT_TRUE(state.quitRequested());
  // Polling without an observer works too. The queue holds no release for X, so the key remains
  // held while its edge is gone.
  devices.poll(state);
  EXPECT_FALSE(state.keyDown(Key::X)) << "the next poll starts a new frame";
  EXPECT_TRUE(state.keyHeld(Key::X));
  devices.close();
  // Removed again so that later tests in this process do not inherit the dummy driver.
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace bd
