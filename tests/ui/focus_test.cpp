// SPDX-License-Identifier: Apache-2.0
// Keyboard and gamepad focus: which controls it reaches, where arrows and Tab take it, what Enter
// and Escape press, and the frame drawn around it.
#include "../core/core_fixture.h"

#include "platform/input/game/menu_keys.h"
#include "platform/ui/ui.h"

#include <fstream>

namespace bd {
namespace {

class Clicks : public Behaviour {
 public:
  std::vector<std::string> log;
  void Hit(std::string who) { log.push_back(who); }
  static void describe(TypeBuilder<Clicks>& t) { t.op("Hit", &Clicks::Hit); }
};

// A button at an offset from the screen's centre (reference pixels, y down) that logs its name.
std::string button(const std::string& name, int x, int y, int w, int h, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "behaviours": [
    {"type": "UiRect", "fields": {"anchoredPosition": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(], "sizeDelta": [)" + std::to_string(w) + ", " + std::to_string(h) + R"(]}},
    {"type": "Image"},
    {"type": "Button", "fields": {)" + extra + R"("onClick": [{"target": "Log", "type": "Clicks", "op": "Hit", "args": [")" +
         name + R"("]}]}}]})";
}

// A menu: Back at the top left; a row of three; a slider; a toggle with a disabled button beside
// it; a wide button at the bottom; a hidden button; a driving screen whose controls the arrows
// leave alone (its pause button answers P). Over it a popup canvas, hidden at first, that covers
// the whole screen and names its first control and its Back.
std::string menuScene() {
  return R"({"objects": [
  {"name": "Log", "behaviours": [{"type": "Clicks"}]},
  {"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
    )" + button("Back", -560, -300, 120, 60) + "," + button("Left", -300, -100, 200, 80) + "," +
         button("Middle", 0, -100, 200, 80) + "," + button("Right", 300, -100, 200, 80) + R"(,
    {"name": "Volume", "behaviours": [
      {"type": "UiRect", "fields": {"anchoredPosition": [0, 50], "sizeDelta": [400, 40]}},
      {"type": "Image"}, {"type": "Slider", "fields": {"value": 0.5}}]},
    {"name": "Sound", "behaviours": [
      {"type": "UiRect", "fields": {"anchoredPosition": [0, 150], "sizeDelta": [200, 60]}},
      {"type": "Image"}, {"type": "Toggle"}]},
    )" + button("Disabled", 500, 150, 150, 60, R"("interactable": false, )") + "," + button("Wide", 0, 260, 600, 60) + R"(,
    {"name": "Hidden", "active": false, "behaviours": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Hud", "behaviours": [{"type": "FocusArea", "fields": {"navigable": false}}], "children": [
      )" + button("Pause", 560, -300, 80, 60, R"("shortcut": "P", )") + R"(]}
  ]},
  {"name": "Popup", "active": false,
   "behaviours": [{"type": "Canvas", "fields": {"sortingOrder": 10}},
                  {"type": "FocusArea", "fields": {"first": "Popup/Panel/Ok", "back": "Popup/Panel/Close"}}],
   "children": [
    {"name": "Panel", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "Image"}],
     "children": [)" + button("Close", 0, 100, 200, 80) + "," + button("Ok", 0, -100, 200, 80) + R"(]}
  ]}
]})";
}

class FocusTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    registerUiModel();
    Registry::get().add<Clicks>("Clicks");
    UiSystem::get().reset();
    std::string error;
    const std::filesystem::path file = tempFile("focus_menu.json");
    std::ofstream(file) << menuScene();
    ASSERT_TRUE(SceneManager::get().loadFile(file, "Menu", 0, &error)) << error;
    frames(1);
    clicks = findObjectOfType<Clicks>();
  }
  void TearDown() override {
    UiSystem::get().reset();
    CoreTest::TearDown();
  }

  static FocusNavigator& focus() { return UiSystem::get().focus(); }
  static Selectable* control(const std::string& path) { return findObject(path)->getBehaviour<Selectable>(); }
  static std::string focusedName() {
    const Selectable* s = focus().focused();
    return s && focus().showing() ? s->object().name() : "(none)";
  }
  static std::vector<std::string> reachableNames() {
    std::vector<std::string> out;
    for (const FocusNavigator::Control& c : FocusNavigator::reachableControls()) out.push_back(c.selectable->object().name());
    std::sort(out.begin(), out.end());
    return out;
  }
  static void showPopup(bool on) {
    findObject("Popup")->setActive(on);
    focus().refresh();
  }
  Clicks* clicks = nullptr;
};

TEST_F(FocusTest, ReachesTheControlsATapCouldReach) {
  // Hidden and disabled controls are not reached; the driving screen's are, but only for Escape
  // and shortcuts (see below).
  EXPECT_EQ(reachableNames(), (std::vector<std::string>{"Back", "Left", "Middle", "Pause", "Right", "Sound", "Volume", "Wide"}));
  // A panel in front covers the whole screen: only its own controls are reached.
  findObject("Popup")->setActive(true);
  EXPECT_EQ(reachableNames(), (std::vector<std::string>{"Close", "Ok"}));
}

TEST_F(FocusTest, ArrowsMoveToTheNearestControlThatWay) {
  struct Case {
    const char* from;
    NavAction action;
    const char* to;
  };
  const Case cases[] = {
      {"Canvas/Middle", NavAction::Left, "Left"},
      {"Canvas/Middle", NavAction::Right, "Right"},
      {"Canvas/Right", NavAction::Right, "Right"},  // nothing further: the focus stays
      {"Canvas/Right", NavAction::Up, "Back"},      // the pause button is the driving screen's
      {"Canvas/Middle", NavAction::Down, "Volume"},
      {"Canvas/Left", NavAction::Down, "Volume"},  // the next row down, not the wide button further on
      {"Canvas/Volume", NavAction::Up, "Middle"},  // of a row, the one straight ahead
      {"Canvas/Wide", NavAction::Up, "Sound"},
      {"Canvas/Sound", NavAction::Down, "Wide"},
      {"Canvas/Sound", NavAction::Right, "Right"},  // past the disabled one beside it, the next that way
      {"Canvas/Wide", NavAction::Down, "Wide"},
  };
  for (const Case& c : cases) {
    focus().focus(control(c.from));
    focus().navigate(c.action);
    EXPECT_EQ(focusedName(), c.to) << "from " << c.from << ", action " << static_cast<int>(c.action);
  }
  EXPECT_TRUE(clicks->log.empty()) << "moving presses nothing";
}

TEST_F(FocusTest, TabGoesRoundInReadingOrderAndShiftTabBack) {
  focus().focus(control("Canvas/Left"));
  std::vector<std::string> seen;
  for (int i = 0; i < 7; ++i) {
    focus().navigate(NavAction::Next);
    seen.push_back(focusedName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Middle", "Right", "Volume", "Sound", "Wide", "Back", "Left"}));
  focus().navigate(NavAction::Previous);
  EXPECT_EQ(focusedName(), "Back");
}

TEST_F(FocusTest, TheFirstKeyShowsTheFocusWithoutPressingAndAPointerHidesIt) {
  UiSystem& ui = UiSystem::get();
  EXPECT_EQ(ui.drawList().size(), ui.contentList().size()) << "no frame before any key";
  focus().navigate(NavAction::Submit);
  // It starts on the first control in reading order that does not lead back.
  EXPECT_EQ(focusedName(), "Left");
  EXPECT_TRUE(clicks->log.empty());

  // The frame: four strips of the focus colour around the control.
  const auto all = ui.drawList();
  ASSERT_EQ(all.size(), ui.contentList().size() + 4);
  const UiBox left = uiBoxOf(*findObject("Canvas/Left"));
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (std::size_t i = all.size() - 4; i < all.size(); ++i) {
    EXPECT_EQ(all[i].graphic, nullptr);
    EXPECT_EQ(all[i].tint, UiSystem::kFocusColor);
    x0 = std::min(x0, all[i].box.x), y0 = std::min(y0, all[i].box.y);
    x1 = std::max(x1, all[i].box.x + all[i].box.w), y1 = std::max(y1, all[i].box.y + all[i].box.h);
  }
  EXPECT_LT(x0, left.x);
  EXPECT_LT(y0, left.y);
  EXPECT_GT(x1, left.x + left.w);
  EXPECT_GT(y1, left.y + left.h);
  EXPECT_EQ(ui.hitTest(left.center()), findObject("Canvas/Left")->getBehaviour<Image>()) << "the frame takes no taps";

  // A tap elsewhere hides it; the next key shows it again where it was, without moving.
  ui.pointerDown(0, {5, 715});
  ui.pointerUp(0, {5, 715});
  EXPECT_FALSE(focus().showing());
  EXPECT_EQ(ui.drawList().size(), ui.contentList().size());
  focus().navigate(NavAction::Right);
  EXPECT_EQ(focusedName(), "Left");
  focus().navigate(NavAction::Right);
  EXPECT_EQ(focusedName(), "Middle");
}

TEST_F(FocusTest, EnterPressesButtonsFlipsTogglesAndArrowsStepSliders) {
  focus().focus(control("Canvas/Middle"));
  EXPECT_TRUE(focus().navigate(NavAction::Submit));
  EXPECT_EQ(clicks->log, std::vector<std::string>{"Middle"});

  auto* sound = static_cast<Toggle*>(control("Canvas/Sound"));
  const bool was = sound->isOn();
  focus().focus(sound);
  focus().navigate(NavAction::Submit);
  EXPECT_NE(sound->isOn(), was);

  auto* volume = static_cast<Slider*>(control("Canvas/Volume"));
  focus().focus(volume);
  for (int i = 0; i < 3; ++i) focus().navigate(NavAction::Right);
  EXPECT_NEAR(volume->value(), 0.8f, 1e-5f);
  EXPECT_EQ(focusedName(), "Volume") << "left and right step a slider rather than leave it";
  for (int i = 0; i < 12; ++i) focus().navigate(NavAction::Left);
  EXPECT_FLOAT_EQ(volume->value(), 0.0f);
  EXPECT_FALSE(focus().navigate(NavAction::Submit)) << "Enter does nothing to a slider";
  focus().navigate(NavAction::Down);
  EXPECT_EQ(focusedName(), "Sound");
}

TEST_F(FocusTest, EscapePressesTheBackOfTheScreenInFront) {
  EXPECT_TRUE(focus().navigate(NavAction::Cancel));
  EXPECT_EQ(clicks->log, std::vector<std::string>{"Back"}) << "the button named Back";

  showPopup(true);
  focus().navigate(NavAction::Cancel);
  EXPECT_EQ(clicks->log.back(), "Close") << "the panel in front names its own Back";
  showPopup(false);

  // Without a Back, a button that takes Escape as its shortcut answers it.
  findObject("Canvas/Back")->setActive(false);
  static_cast<Button*>(control("Canvas/Hud/Pause"))->shortcut = Key::Escape;
  focus().navigate(NavAction::Cancel);
  EXPECT_EQ(clicks->log.back(), "Pause");
  findObject("Canvas/Hud/Pause")->setActive(false);
  EXPECT_FALSE(focus().navigate(NavAction::Cancel)) << "no Back at all: nothing happens";
}

TEST_F(FocusTest, AShortcutPressesItsButtonWhereTheArrowsCannotGo) {
  focus().focus(control("Canvas/Right"));
  focus().navigate(NavAction::Up);
  EXPECT_NE(focusedName(), "Pause");
  EXPECT_TRUE(focus().pressShortcut(Key::P));
  EXPECT_EQ(clicks->log, std::vector<std::string>{"Pause"});
  EXPECT_FALSE(focus().pressShortcut(Key::R)) << "no button takes R";
  // Covered by the popup, the pause button cannot be pressed by its key either.
  showPopup(true);
  EXPECT_FALSE(focus().pressShortcut(Key::P));
  EXPECT_EQ(clicks->log.size(), 1u);
}

TEST_F(FocusTest, APanelOpeningOrClosingTakesTheFocusAlong) {
  focus().navigate(NavAction::Down);
  ASSERT_EQ(focusedName(), "Left");
  showPopup(true);
  EXPECT_EQ(focusedName(), "Ok") << "the panel's first control";
  focus().navigate(NavAction::Down);
  EXPECT_EQ(focusedName(), "Close");
  focus().navigate(NavAction::Up);
  EXPECT_EQ(focusedName(), "Ok");
  showPopup(false);
  EXPECT_EQ(focusedName(), "Left") << "back on the menu's starting control";

  // A control that stays on screen but can no longer be pressed hands the focus on as Tab would.
  focus().navigate(NavAction::Right);
  ASSERT_EQ(focusedName(), "Middle");
  static_cast<Button*>(control("Canvas/Middle"))->interactable = false;
  focus().refresh();
  EXPECT_EQ(focusedName(), "Right");
  static_cast<Button*>(control("Canvas/Wide"))->interactable = false;
  focus().focus(control("Canvas/Wide"));
  focus().refresh();
  EXPECT_EQ(focusedName(), "Back") << "after the last control, round to the first";
}

TEST_F(FocusTest, KeysAndPadButtonsReachTheFocus) {
  struct Step {
    std::vector<Key> keysDown;
    std::vector<Key> keysHeld;
    std::vector<PadButton> pad;
    const char* focusAfter;
  };
  const Step steps[] = {
      {{Key::Down}, {}, {}, "Left"},  // the first press shows the focus
      {{Key::Right}, {}, {}, "Middle"},
      {{Key::Tab}, {}, {}, "Right"},
      {{Key::Tab}, {Key::LeftShift}, {}, "Middle"},
      {{}, {}, {PadButton::DPadDown}, "Volume"},
      {{}, {}, {PadButton::DPadUp}, "Middle"},
      {{}, {}, {PadButton::A}, "Middle"},
      {{Key::Return}, {}, {}, "Middle"},
      {{Key::P}, {}, {}, "Middle"},
      {{}, {}, {PadButton::B}, "Middle"},
  };
  for (const Step& s : steps) {
    InputFrame f;
    for (Key k : s.keysDown) f.down[static_cast<std::size_t>(k)] = f.held[static_cast<std::size_t>(k)] = true;
    for (Key k : s.keysHeld) f.held[static_cast<std::size_t>(k)] = true;
    if (!s.pad.empty()) f.pad.connected = true;
    for (PadButton b : s.pad) f.pad.down[static_cast<std::size_t>(b)] = f.pad.held[static_cast<std::size_t>(b)] = true;
    MenuKeys::forward(f);
    EXPECT_EQ(focusedName(), s.focusAfter);
  }
  EXPECT_EQ(clicks->log, (std::vector<std::string>{"Middle", "Middle", "Pause", "Back"}));
}

}  // namespace
}  // namespace bd
