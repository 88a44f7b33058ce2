// SPDX-License-Identifier: Apache-2.0
#include "../core/core_fixture.h"

#include "platform/core/scene_loader.h"
#include "platform/ui/ui.h"

#include <fstream>

namespace bd {
namespace {

// Checks the UI system against a small canvas written as JSON: layout, presses, pointer capture,
// slider dragging and image fill. The fixture writes the JSON to a temporary file, loads it as a
// scene and keeps pointers to its controls for the tests. The scene's own click action and the
// listeners added from code append to one log, so its order and length show what ran. The UI types
// and this class must be registered before loading, because the JSON refers to them by name.
class Counter : public Behaviour {
 public:
  std::vector<std::string> log;
  void Hit(std::string who) { log.push_back(who); }
  static void describe(TypeBuilder<Counter>& t) { t.op("Hit", &Counter::Hit); }
};

// A canvas with two buttons side by side, a slider and a hidden button.
const char* kPanel = R"({"objects": [
  {"name": "Log", "behaviours": [{"type": "Counter"}]},
  {"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
    {"name": "Gas", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                    "anchoredPosition": [20, -20], "sizeDelta": [200, 100]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"targetGraphic": "Canvas/Gas",
        "onClick": [{"target": "Log", "type": "Counter", "op": "Hit", "args": ["scene"]}]}}]},
    {"name": "Brake", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                    "anchoredPosition": [-20, -20], "sizeDelta": [200, 100]}},
      {"type": "Image"}, {"type": "Button"}]},
    {"name": "Volume", "behaviours": [
      {"type": "UiRect", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [400, 40]}},
      {"type": "Image"},
      {"type": "Slider", "fields": {"fillImage": "Canvas/Volume/Fill"}}],
     "children": [{"name": "Fill", "behaviours": [{"type": "Image", "fields": {"raycastTarget": false}}]}]},
    {"name": "Hidden", "active": false, "behaviours": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button"}]}
  ]}]})";

class UiTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    registerUiModel();
    Registry::get().add<Counter>("Counter");
    // The UI system is shared by the whole process, so pointers still held by an earlier test
    // would otherwise carry over.
    UiSystem::get().reset();
    std::string error;
    std::filesystem::path tmp = tempFile("ui_panel.json");
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before the loader opens it.
    std::ofstream(tmp) << kPanel;
    ASSERT_TRUE(SceneManager::get().loadFile(tmp, "Panel", 0, &error)) << error;
    frames(1);
    gas = findObject("Canvas/Gas")->getBehaviour<Button>();
    brake = findObject("Canvas/Brake")->getBehaviour<Button>();
    slider = findObject("Canvas/Volume")->getBehaviour<Slider>();
    counter = findObjectOfType<Counter>();
  }
  Button* gas = nullptr;
  Button* brake = nullptr;
  Slider* slider = nullptr;
  Counter* counter = nullptr;
};

TEST_F(UiTest, AnchorsPlaceRectanglesInTheReferenceLayout) {
  UiBox g = uiBoxOf(gas->object());
  EXPECT_FLOAT_EQ(g.x, 20);
  // The anchor puts the reference point at 720, the offset moves it to 700, and a pivot of 1 sets
  // the box's far edge there, so the 100 high box starts at 600.
  EXPECT_FLOAT_EQ(g.y, 720 - 20 - 100);
  UiBox b = uiBoxOf(brake->object());
  EXPECT_FLOAT_EQ(b.x + b.w, 1280 - 20);
  UiBox v = uiBoxOf(slider->object());
  EXPECT_FLOAT_EQ(v.center().x, 640);
  EXPECT_FLOAT_EQ(v.center().y, 360);
}

TEST_F(UiTest, SceneActionsRunBeforeCodeListenersAndStayApart) {
  // The owner and the name together identify the listener; the unsubscribe below must pass the
  // same pair.
  gas->clicked.subscribe(counter, "code", [this] { counter->log.push_back("code"); });
  ASSERT_TRUE(UiSystem::press(*gas));
  EXPECT_EQ(counter->log, (std::vector<std::string>{"scene", "code"}));
  gas->clicked.unsubscribe(counter, "code");  // removing its own listener leaves the scene's
  UiSystem::press(*gas);
  EXPECT_EQ(counter->log, (std::vector<std::string>{"scene", "code", "scene"}));
}

TEST_F(UiTest, PressNeedsAVisibleInteractableButton) {
  auto* hidden = findObject("Canvas/Hidden")->getBehaviour<Button>();
  EXPECT_FALSE(UiSystem::press(*hidden));
  gas->interactable = false;
  EXPECT_FALSE(UiSystem::press(*gas));
  EXPECT_TRUE(counter->log.empty());
  // No frame runs after the flag changes, so the tint has to follow the button's current state
  // when asked.
  EXPECT_EQ(gas->currentTint(), gas->disabledColor);
}

TEST_F(UiTest, PointerClicksOnReleaseInside) {
  UiSystem& ui = UiSystem::get();
  const Vec2 inside = uiBoxOf(gas->object()).center();
  ui.pointerDown(0, inside);
  EXPECT_TRUE(ui.held(*gas));
  EXPECT_EQ(gas->currentTint(), gas->pressedColor);
  EXPECT_TRUE(counter->log.empty());
  ui.pointerUp(0, inside);
  EXPECT_EQ(counter->log.size(), 1u);
  // Released outside: no click.
  ui.pointerDown(0, inside);
  // The button spans x 20 to 220 and y 600 to 700, so this point is well outside it.
  ui.pointerMove(0, {640, 100});
  ui.pointerUp(0, {640, 100});
  EXPECT_EQ(counter->log.size(), 1u);
}

TEST_F(UiTest, TwoPointersHoldTwoButtonsAtOnce) {
  UiSystem& ui = UiSystem::get();
  ui.pointerDown(1, uiBoxOf(gas->object()).center());
  ui.pointerDown(2, uiBoxOf(brake->object()).center());
  EXPECT_TRUE(ui.held(*gas));
  EXPECT_TRUE(ui.held(*brake));
  // The release is matched by pointer id, not by position: (0, 0) lies on neither button, yet only
  // the second one is let go.
  ui.pointerUp(2, {0, 0});
  EXPECT_TRUE(ui.held(*gas));
  EXPECT_FALSE(ui.held(*brake));
}

TEST_F(UiTest, DragAcrossASliderFollowsThePointerAndClamps) {
  UiSystem& ui = UiSystem::get();
  const UiBox b = uiBoxOf(slider->object());
  std::vector<float> seen;
  slider->valueChanged.subscribe(nullptr, "watch", [&](float v) { seen.push_back(v); });
  // The track runs from x 440 to 840, so a quarter of the way is 540 and three quarters is 740.
  ui.pointerDown(3, {b.x + b.w * 0.25f, b.center().y});
  EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
  ui.pointerMove(3, {b.x + b.w * 0.75f, b.center().y + 200});  // leaving vertically keeps dragging
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
  // This is x 1640, far past the track's end, so the value stops at 1.
  ui.pointerMove(3, {b.x + b.w * 3, b.center().y});
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  ui.pointerUp(3, {0, 0});
  // One change for the press and one for each move. The release at x 0 adds none, so letting go
  // does not set the value.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_FLOAT_EQ(findObject("Canvas/Volume/Fill")->getBehaviour<Image>()->fillAmount(), 1.0f);
}

TEST_F(UiTest, FillAmountIsClampedOnlyWhenDrawn) {
  Image* img = gas->targetGraphic.get();
  img->setFillAmount(-0.4f);
  // The stored amount stays as written, so code that reads it back gets -0.4; only the drawn
  // amount is limited to 0..1.
  EXPECT_FLOAT_EQ(img->fillAmount(), -0.4f);
  EXPECT_FLOAT_EQ(img->drawnFill(), 0.0f);
  img->setFillAmount(1.7f);
  EXPECT_FLOAT_EQ(img->drawnFill(), 1.0f);
}

}  // namespace
}  // namespace bd
