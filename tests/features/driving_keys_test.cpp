// SPDX-License-Identifier: Apache-2.0
// The driving keys: bound two to an action, changed on the settings panel, kept in the store,
// read by the driving input; the one-thumb mode; the menu keys handing a key to a rebinding; the
// keys beyond the first set reaching the game; the gamepad's unplugging noticed.
#include "menus/key_rebinding.h"
#include "platform/input/game/driving_input.h"
#include "platform/input/game/key_bindings.h"
#include "platform/input/game/menu_keys.h"
#include "platform/input/input_state.h"
#include "platform/store/settings_store.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <gtest/gtest.h>

namespace bd {
namespace {

// Builds input frames by hand and checks what the key bindings, the driving input and the menu
// keys make of them. A key in such a frame is both held and newly pressed, so one frame serves
// driving and key capture alike. Bindings, the one-thumb switch, a waiting capture and the
// settings store are process-wide, so the fixture resets them around its tests. The last tests
// send SDL events to an InputState of their own instead.
InputFrame holding(std::initializer_list<Key> keys) {
  InputFrame f;
  for (Key k : keys) f.held[static_cast<std::size_t>(k)] = f.down[static_cast<std::size_t>(k)] = true;
  return f;
}

class DrivingKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::instance().resetForTests();
    KeyBindings::current() = KeyBindings::defaults();
    DrivingInput::setOneThumb(false);
    MenuKeys::cancelCapture();
  }
  void TearDown() override {
    SetUp();
    SettingsStore::instance().resetForTests();
  }
  DriveInput driveWith(const InputFrame& f) {
    // The frame has to be taken in before compute() is asked. The tests expect the full 1.0 after
    // this single step of 1/60 s, so a gradual build-up for keys would fail them.
    input.update(f, 1.0f / 60.0f);
    return input.compute();
  }
  DrivingInput input;
};

TEST_F(DrivingKeys, TheFirstKeysAreTheArrowsAndWasd) {
  EXPECT_EQ(driveWith(holding({Key::Up})).gas, 1.0f);
  EXPECT_EQ(driveWith(holding({Key::W})).gas, 1.0f);
  EXPECT_EQ(driveWith(holding({Key::S})).brake, 1.0f);
  EXPECT_EQ(driveWith(holding({Key::A})).steer, -1.0f);
  EXPECT_EQ(driveWith(holding({Key::Right})).steer, 1.0f);
  // Left gives -1 and D gives +1, from different slots of the two steering actions, and together
  // they cancel to 0.
  EXPECT_EQ(driveWith(holding({Key::Left, Key::D})).steer, 0.0f);
  EXPECT_EQ(driveWith(holding({Key::Space})).handbrake, 1.0f);
}

TEST_F(DrivingKeys, ARekeyedActionAnswersItsNewKeyAndTheKeyLeavesItsOldAction) {
  KeyBindings& k = KeyBindings::current();
  // Q replaces the Up arrow in slot 0, while W in slot 1 stays bound to the gas.
  ASSERT_TRUE(k.bind(DriveAction::Gas, 0, Key::Q));
  EXPECT_EQ(driveWith(holding({Key::Q})).gas, 1.0f);
  EXPECT_EQ(driveWith(holding({Key::Up})).gas, 0.0f);
  // S moves from the brake to the gas: it drives one action only.
  ASSERT_TRUE(k.bind(DriveAction::Gas, 1, Key::S));
  const DriveInput s = driveWith(holding({Key::S}));
  EXPECT_EQ(s.gas, 1.0f);
  EXPECT_EQ(s.brake, 0.0f);
  // The slot that lost S is left empty; it does not go back to a default key.
  EXPECT_EQ(k.key(DriveAction::Brake, 1), Key::Unknown);
  // Freeing a slot.
  ASSERT_TRUE(k.bind(DriveAction::Handbrake, 0, Key::Unknown));
  EXPECT_EQ(driveWith(holding({Key::Space})).handbrake, 0.0f);
}

TEST_F(DrivingKeys, MenuKeysAndTheScreensOwnKeysCannotBeBound) {
  KeyBindings& k = KeyBindings::current();
  // Key::Count is the end marker of the enum, not a key, and must be refused like the menu keys.
  for (Key key : {Key::Escape, Key::Return, Key::Tab, Key::F11, Key::F12, Key::Z, Key::X, Key::C, Key::Count})
    EXPECT_FALSE(k.bind(DriveAction::Brake, 0, key)) << keyLabel(key);
  EXPECT_FALSE(k.bind(DriveAction::Count, 0, Key::Q));
  // An action has slots 0 and 1, so 2 and -1 lie just outside on either side.
  EXPECT_FALSE(k.bind(DriveAction::Gas, 2, Key::Q));
  EXPECT_FALSE(k.bind(DriveAction::Gas, -1, Key::Q));
  // Compares the whole table, so a refused bind that still emptied a slot or took a key from
  // another action would show.
  EXPECT_EQ(k, KeyBindings::defaults());
}

TEST_F(DrivingKeys, TheStoreKeepsTheKeysAndABadEntryFallsBackToTheFirstKey) {
  SettingsStore& store = SettingsStore::instance();
  KeyBindings changed = KeyBindings::defaults();
  changed.bind(DriveAction::SteerLeft, 0, Key::J);
  changed.bind(DriveAction::Handbrake, 1, Key::LeftShift);
  changed.save(store);
  // Entries are named by action and slot, and hold the key's name rather than its number.
  EXPECT_EQ(store.getString("KeyBinding.SteerLeft.0"), "J");
  EXPECT_EQ(store.getString("KeyBinding.Handbrake.1"), "LeftShift");
  KeyBindings loaded;
  loaded.load(store);
  EXPECT_EQ(loaded, changed);

  store.setString("KeyBinding.Gas.0", "Banana");     // no key
  store.setString("KeyBinding.Brake.0", "Escape");   // a menu key
  store.setInt("KeyBinding.Brake.1", 7);             // not a name
  store.setString("KeyBinding.SteerRight.0", "J");   // named twice: the first action keeps it
  loaded.load(store);
  EXPECT_EQ(loaded.key(DriveAction::Gas, 0), Key::Up);
  EXPECT_EQ(loaded.key(DriveAction::Brake, 0), Key::Down);
  EXPECT_EQ(loaded.key(DriveAction::Brake, 1), Key::S);
  EXPECT_EQ(loaded.key(DriveAction::SteerLeft, 0), Key::J);
  // A key named twice is treated differently from a bad name: J already belongs to SteerLeft, so
  // this slot becomes empty instead of returning to its default.
  EXPECT_EQ(loaded.key(DriveAction::SteerRight, 0), Key::Unknown);
}

TEST_F(DrivingKeys, OneThumbHoldsTheGasAndTheBrakeHoldsTheBusStill) {
  DrivingInput::setOneThumb(true);
  const DriveInput idle = driveWith({});
  EXPECT_EQ(idle.gas, 1.0f);
  const DriveInput braking = driveWith(holding({Key::Down, Key::Left}));
  // Braking does not lift the gas in this mode; both read 1, and holding the bus still is left to
  // whatever uses the two values.
  EXPECT_EQ(braking.gas, 1.0f);
  EXPECT_EQ(braking.brake, 1.0f);
  EXPECT_EQ(braking.steer, -1.0f);
  DrivingInput::setOneThumb(false);
  EXPECT_EQ(driveWith({}).gas, 0.0f);
}

TEST_F(DrivingKeys, ARebindingTakesTheNextKeyBeforeTheFocusSeesIt) {
  std::vector<Key> taken;
  MenuKeys::captureNextKey([&](Key k) { taken.push_back(k); });
  EXPECT_TRUE(MenuKeys::capturing());
  // Tab can never be bound, yet the capture hands it over: the capture takes any key, and refusing
  // is the job of bind().
  MenuKeys::forward(holding({Key::Tab}));
  MenuKeys::forward(holding({Key::Q}));
  ASSERT_EQ(taken.size(), 1u) << "one key, then the capture ends";
  EXPECT_EQ(taken[0], Key::Tab);
  EXPECT_FALSE(MenuKeys::capturing());
  // The callback refers to a local vector, so this capture must be over before the test returns;
  // the cancel below ends it.
  MenuKeys::captureNextKey([&](Key k) { taken.push_back(k); });
  MenuKeys::forward({});  // no key this frame: still waiting
  EXPECT_TRUE(MenuKeys::capturing());
  MenuKeys::cancelCapture();
  MenuKeys::forward(holding({Key::Q}));
  EXPECT_EQ(taken.size(), 1u);
}

TEST_F(DrivingKeys, TheKeyListSaysWhatTheKeysAre) {
  const std::string format = "{Gas} gas, {Brake} brake, {Handbrake} handbrake, {Nope} and {Gas";
  // An empty slot is left out, so the handbrake shows Space alone. An unknown name and a brace
  // that is never closed stay in the text unchanged.
  EXPECT_EQ(KeyListText::fill(format), "Up arrow or W gas, Down arrow or S brake, Space handbrake, {Nope} and {Gas");
  KeyBindings::current().bind(DriveAction::Gas, 0, Key::Digit1);
  KeyBindings::current().bind(DriveAction::Handbrake, 0, Key::Unknown);
  // The gas has Digit1 and W, and the list shows the label "1", not the stored name "Digit1". The
  // handbrake has both slots empty and shows "-".
  EXPECT_EQ(KeyListText::fill("{Gas} / {Handbrake}"), "1 or W / -");
}

SDL_Event keyEvent(SDL_Scancode code, bool down) {
  // The event is zeroed first, so fields not set below have a known value.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  return e;
}

TEST(KeyboardKeys, TheKeysAPlayerMayBindReachTheGameWithTheirNames) {
  // The names are the game's own and can differ from SDL's, as with APOSTROPHE and "Quote". F12 is
  // here as well: it reaches the game although bind() refuses it.
  const std::pair<SDL_Scancode, const char*> cases[] = {
      {SDL_SCANCODE_Q, "Q"},          {SDL_SCANCODE_B, "B"},           {SDL_SCANCODE_Y, "Y"},
      {SDL_SCANCODE_1, "Digit1"},     {SDL_SCANCODE_0, "Digit0"},      {SDL_SCANCODE_F12, "F12"},
      {SDL_SCANCODE_LCTRL, "LeftControl"}, {SDL_SCANCODE_RALT, "RightAlt"}, {SDL_SCANCODE_COMMA, "Comma"},
      {SDL_SCANCODE_APOSTROPHE, "Quote"}, {SDL_SCANCODE_PAGEDOWN, "PageDown"}};
  for (const auto& [code, name] : cases) {
    // A new state per case keeps a key pressed in an earlier case from counting here.
    InputState s;
    s.beginFrame();
    s.handleEvent(keyEvent(code, true));
    const Key k = keyFromScancode(code);
    EXPECT_EQ(keyName(k), name);
    EXPECT_TRUE(s.keyDown(k)) << name;
    // The name must lead back to the same key, because stored bindings are read by name.
    Key back{};
    EXPECT_TRUE(keyFromName(name, back) && back == k) << name;
  }
}

TEST(Gamepad, UnpluggingThePadInUseIsNoticedForOneFrame) {
  InputState s;
  SDL_Event press{};
  press.type = SDL_CONTROLLERBUTTONDOWN;
  // The button press makes pad 3 the one in use, so the removal of pad 4 below must not count as a
  // loss.
  press.cbutton.which = 3;
  press.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  s.beginFrame();
  s.handleEvent(press);
  ASSERT_TRUE(s.gamepad().connected);
  SDL_Event other{};
  other.type = SDL_CONTROLLERDEVICEREMOVED;
  other.cdevice.which = 4;  // another pad
  s.beginFrame();
  s.handleEvent(other);
  EXPECT_FALSE(s.padLost());
  SDL_Event gone = other;
  gone.cdevice.which = 3;
  s.beginFrame();
  s.handleEvent(gone);
  EXPECT_TRUE(s.padLost());
  EXPECT_FALSE(s.gamepad().connected);
  // Starting a new frame clears the notice, so code that reacts to it has to look in the same
  // frame.
  s.beginFrame();
  EXPECT_FALSE(s.padLost());
}

}  // namespace
}  // namespace bd
