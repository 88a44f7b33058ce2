// SPDX-License-Identifier: Apache-2.0
// The game-facing Input facade fed from the SDL backend's state, and its edges.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/input/game/game_input.h"
#include "platform/input/input_state.h"

namespace bd {
namespace {

// Turns hand-made SDL events into input state and checks what the game reads from it: keys and
// their edges, axes, pointers, gamepad and tilt. Each simulated frame starts a new frame on the
// state, handles its events and feeds a snapshot to the static facade, which the tests then query.
// Edges and motion last for one frame, while held keys carry over to the next. The facade is
// shared by all the tests, so it is cleared before and after each one.
SDL_Event keyEvent(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class InputFacadeTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::clear(); }
  void TearDown() override { Input::clear(); }
  // Starts a frame, feeds the events and hands the result to the facade, as the window loop does.
  void frame(std::initializer_list<SDL_Event> events) {
    // This must come before the events: it drops the last frame's edges and motion, and called
    // later it would wipe the ones just received.
    state.beginFrame();
    for (const SDL_Event& e : events) state.handleEvent(e);
    Input::feed(snapshotOf(state));
  }
  InputState state;
};

TEST_F(InputFacadeTest, HeadlessRunsReadNothing) {
  // The loop goes one past the last key on purpose, so the first value outside the key tables is
  // read too.
  for (std::size_t i = 0; i <= kKeyCount; ++i) {
    const auto k = static_cast<Key>(i);
    EXPECT_FALSE(Input::getKey(k) || Input::getKeyDown(k) || Input::getKeyUp(k)) << i;
  }
  EXPECT_FALSE(Input::anyKeyDown());
  for (const char* axis : {"Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical"})
    EXPECT_EQ(Input::getAxis(axis), 0.0f) << axis;
  EXPECT_TRUE(Input::current().pointers.empty());
}

struct KeyCase {
  SDL_Scancode scancode;
  Key key;
};

TEST_F(InputFacadeTest, EveryGameKeyReadsThroughWithItsEdges) {
  // Two scancodes, Escape and the Android back key, lead to the same game key. Each case releases
  // its key before the next one starts, so they do not disturb each other.
  const KeyCase cases[] = {
      {SDL_SCANCODE_LEFT, Key::Left},     {SDL_SCANCODE_RIGHT, Key::Right}, {SDL_SCANCODE_UP, Key::Up},
      {SDL_SCANCODE_DOWN, Key::Down},     {SDL_SCANCODE_W, Key::W},         {SDL_SCANCODE_A, Key::A},
      {SDL_SCANCODE_S, Key::S},           {SDL_SCANCODE_D, Key::D},         {SDL_SCANCODE_SPACE, Key::Space},
      {SDL_SCANCODE_C, Key::C},           {SDL_SCANCODE_X, Key::X},         {SDL_SCANCODE_Z, Key::Z},
      {SDL_SCANCODE_P, Key::P},           {SDL_SCANCODE_R, Key::R},         {SDL_SCANCODE_ESCAPE, Key::Escape},
      {SDL_SCANCODE_AC_BACK, Key::Escape}, {SDL_SCANCODE_F11, Key::F11},    {SDL_SCANCODE_RETURN, Key::Return},
      {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},
      {SDL_SCANCODE_LSHIFT, Key::LeftShift},   {SDL_SCANCODE_RSHIFT, Key::RightShift},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    frame({keyEvent(c.scancode, true)});
    EXPECT_TRUE(Input::getKey(c.key));
    EXPECT_TRUE(Input::getKeyDown(c.key));
    EXPECT_FALSE(Input::getKeyUp(c.key));
    EXPECT_TRUE(Input::anyKeyDown());
    // Starts at 1 to skip the unknown key. It also catches a key left down by an earlier case, as
    // all the cases share one input state.
    for (std::size_t i = 1; i < kKeyCount; ++i) {
      if (static_cast<Key>(i) == c.key) continue;
      ASSERT_FALSE(Input::getKey(static_cast<Key>(i))) << i;
    }

    frame({keyEvent(c.scancode, true, true)});  // the key repeats: still held, no new edge
    EXPECT_TRUE(Input::getKey(c.key));
    EXPECT_FALSE(Input::getKeyDown(c.key));

    frame({keyEvent(c.scancode, false)});
    EXPECT_FALSE(Input::getKey(c.key));
    EXPECT_TRUE(Input::getKeyUp(c.key));
    // An empty frame is enough to end the release edge; no further key event is needed.
    frame({});
    EXPECT_FALSE(Input::getKeyUp(c.key));
  }
}

TEST_F(InputFacadeTest, ATapWithinOneFrameShowsBothEdges) {
  // Both edges are kept for the frame while the held state follows the last event, so a tap
  // shorter than a frame is not lost.
  frame({keyEvent(SDL_SCANCODE_C, true), keyEvent(SDL_SCANCODE_C, false)});
  EXPECT_TRUE(Input::getKeyDown(Key::C));
  EXPECT_TRUE(Input::getKeyUp(Key::C));
  EXPECT_FALSE(Input::getKey(Key::C));
}

TEST_F(InputFacadeTest, KeysOutsideTheGamesSetReadUp) {
  // Neither key is in the game's set, so they must not count even as "any key".
  frame({keyEvent(SDL_SCANCODE_CAPSLOCK, true), keyEvent(SDL_SCANCODE_F1, true)});
  EXPECT_FALSE(Input::anyKeyDown());
  EXPECT_FALSE(Input::getKey(Key::Unknown));
  EXPECT_FALSE(Input::getKey(Key::Count));
  // A value far outside the enumerators has to read as up rather than index past the key tables.
  EXPECT_FALSE(Input::getKey(static_cast<Key>(200)));
}

TEST_F(InputFacadeTest, PointerAxesFollowTheMouseAndWheelForOneFrame) {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 300;
  move.motion.y = 200;
  // The axes come from the relative motion: 12 gives the horizontal value below, and the position
  // of 300 plays no part.
  move.motion.xrel = 12;
  move.motion.yrel = 5;  // down the screen
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  // SDL carries the wheel step both as an integer and as a float, so the two are set to agree.
  wheel.wheel.preciseY = 2;
  frame({move, wheel});
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse X"), 12 * InputState::kMouseAxisScale);
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -5 * InputState::kMouseAxisScale) << "up is positive";
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse ScrollWheel"), 2 * InputState::kWheelAxisScale);
  EXPECT_EQ(Input::getAxis("mouse x"), 0.0f) << "names are exact";
  EXPECT_EQ(Input::getAxis(""), 0.0f);
  // The mouse has not moved back; the axes hold one frame's motion, so a frame without events
  // reads zero.
  frame({});
  EXPECT_EQ(Input::getAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputFacadeTest, BrokenAxisValuesReadZero) {
  InputFrame f;
  f.mouseX = NAN;
  f.mouseY = INFINITY;
  f.wheel = -INFINITY;
  // Fed straight to the facade, since SDL's integer mouse motion could not carry NaN or infinity
  // through the input state.
  Input::feed(f);
  for (const char* axis : {"Mouse X", "Mouse Y", "Mouse ScrollWheel"}) EXPECT_EQ(Input::getAxis(axis), 0.0f) << axis;
}

TEST_F(InputFacadeTest, PointersArriveInTheReferenceLayout) {
  // A 2560x1440 window is the reference layout at twice the scale.
  state.setWindowSize(2560, 1440);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  // In window pixels: at twice the scale, (1280, 720) becomes (640, 360).
  down.button.x = 1280;
  down.button.y = 720;
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 7;
  finger.tfinger.fingerId = 42;
  // SDL gives finger positions as fractions of the window, so 0.25 of 1280 is 320 and 0.5 of 720
  // is 360, whatever the window's size.
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.5f;
  frame({down, finger});
  const InputFrame& f = Input::current();
  ASSERT_EQ(f.pointers.size(), 2u);
  const PointerSample* mouse = f.pointer(0);
  ASSERT_NE(mouse, nullptr);
  EXPECT_FLOAT_EQ(mouse->position.x, 640);
  EXPECT_FLOAT_EQ(mouse->position.y, 360);
  EXPECT_TRUE(mouse->pressed && mouse->held);
  // The mouse is pointer 0 and the first finger is pointer 1; SDL's own finger id of 42 does not
  // reach the game.
  const PointerSample* touch = f.pointer(1);
  ASSERT_NE(touch, nullptr);
  EXPECT_FLOAT_EQ(touch->position.x, 320);
  EXPECT_FLOAT_EQ(touch->position.y, 360);
}

TEST_F(InputFacadeTest, GamepadAndTiltArriveInTheFrame) {
  SDL_Event axis{};
  axis.type = SDL_CONTROLLERAXISMOTION;
  // The same device id stands in both events, so the trigger and the button belong to one pad. No
  // event announces the pad; its input alone makes it count as connected.
  axis.caxis.which = 3;
  axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // The largest value an SDL axis can report, which reads as a fully pulled trigger, 1.0.
  axis.caxis.value = 32767;
  SDL_Event button{};
  button.type = SDL_CONTROLLERBUTTONDOWN;
  button.cbutton.which = 3;
  button.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  frame({axis, button});
  const InputFrame& f = Input::current();
  EXPECT_TRUE(f.pad.connected);
  EXPECT_FLOAT_EQ(f.pad.rightTrigger, 1.0f);
  EXPECT_TRUE(f.pad.isHeld(PadButton::A));
  EXPECT_FALSE(f.pad.isHeld(PadButton::B));
  // With a pad and no accelerometer, the tilt comes from the pad's stick (centred here).
  EXPECT_EQ(f.tilt, glm::vec3(0));
}

}  // namespace
}  // namespace bd
