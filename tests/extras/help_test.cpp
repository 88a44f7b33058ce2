// SPDX-License-Identifier: Apache-2.0
// Help for the driver: the paged help panel, the hints shown by stage, and the stretches of road
// that bring a hint up while the bus drives through them.
#include "extras_fixture.h"

#include "platform/core/scene_object.h"
#include "platform/physics/components/physics_components.h"
#include "track/help.h"

namespace bd::test {
namespace {

// Builds small help scenes as JSON and checks which pages or hints are active after each action.
// The panel tests turn pages through the panel's own calls, the hint tests set a stage or ask for
// a hint by number, and the last test lets physics do it by moving a bus through a trigger.
// Visibility is read from each object's own active flag, so a page can count as shown while its
// panel is closed.
class HelpTest : public ExtrasTest {
 protected:
  // A panel of `pages` pages, the first one shown.
  static void panelOf(int pages) {
    std::string list, children;
    for (int i = 0; i < pages; ++i) {
      list += std::string(i ? ", " : "") + "\"Panel/Page " + std::to_string(i) + "\"";
      // Only page 0 leaves out the active field, so it alone starts shown.
      children += std::string(i ? ", " : "") + "{\"name\": \"Page " + std::to_string(i) + "\"" + (i ? ", \"active\": false}" : "}");
    }
    load(R"({"objects": [{"name": "Panel", "behaviours": [{"type": "HelpPanel", "fields": {"panels": [)" + list +
         R"(]}}], "children": [)" + children + "]}]}");
  }
  // Looked up on every call, because a test may load a new scene between two uses and a kept
  // reference would belong to the old one.
  static HelpPanel& panel() { return behaviour<HelpPanel>("Panel"); }
  // The pages shown now.
  static std::vector<int> shownPages() {
    std::vector<int> out;
    for (std::size_t i = 0; i < panel().panels.size(); ++i)
      if (panel().panels[i]->activeSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  // Hints 0..2 under a HelpThings, all hidden, at stage `stage`.
  static void hints(const char* stage) {
    load(std::string(R"({"objects": [{"name": "Help", "behaviours": [{"type": "HelpThings", "fields": {"HelpStage": ")") +
         stage + R"(", "HelpObj": ["Help/Hint 0", "Help/Hint 1", "Help/Hint 2"]}}],
         "children": [{"name": "Hint 0", "active": false}, {"name": "Hint 1", "active": false},
                      {"name": "Hint 2", "active": false}]}]})");
  }
  static std::vector<bool> hintsShown() {
    std::vector<bool> out;
    for (int i = 0; i < 3; ++i) out.push_back(object("Help/Hint " + std::to_string(i)).activeSelf());
    return out;
  }
};

TEST_F(HelpTest, PagesTurnRoundAtBothEnds) {
  struct Case {
    int pages, from;
    bool right;
    int to;
  };
  // Turning right from page 2 of 3 would give 3, which wraps to 0, and turning left from 0 wraps
  // to 2. With a single page both directions come back to page 0.
  const Case cases[] = {
      {3, 2, true, 0}, {3, 0, false, 2}, {3, 0, true, 1}, {3, 1, false, 0}, {1, 0, true, 0}, {1, 0, false, 0},
      {3, 7, true, 0},   // a page number beyond the pages starts again at the first
      {3, 7, false, 2},  // and leafs back from the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages from " + std::to_string(c.from) + (c.right ? " right" : " left"));
    panelOf(c.pages);
    panel().index = c.from;
    // The index was set by hand, so the pages are made to match it. From 7 no page matches and all
    // of them start hidden, so the turn has to bring its page up by itself.
    for (int i = 0; i < c.pages; ++i) panel().panels[static_cast<std::size_t>(i)]->setActive(i == c.from);
    c.right ? panel().Right() : panel().Left();
    EXPECT_EQ(panel().index, c.to);
    EXPECT_EQ(shownPages(), std::vector<int>{c.to}) << "one page shows at a time";
  }
}

TEST_F(HelpTest, ClosingKeepsThePageForNextTime) {
  panelOf(3);
  panel().Right();
  // The panel stands on page 1 here rather than its starting page, so a reset to 0 on closing or
  // reopening would be noticed.
  panel().Close();
  EXPECT_FALSE(object("Panel").activeSelf());
  object("Panel").setActive(true);
  EXPECT_EQ(panel().index, 1);
  EXPECT_EQ(shownPages(), std::vector<int>{1});
}

TEST_F(HelpTest, APanelWithoutPagesDoesNothing) {
  // The panels field is left out, so the list is empty and a turn has no page count to wrap round;
  // the index must stay 0.
  load(R"({"objects": [{"name": "Panel", "behaviours": [{"type": "HelpPanel"}]}]})");
  panel().Right();
  panel().Left();
  EXPECT_EQ(panel().index, 0);
}

TEST_F(HelpTest, OneHintAtATime) {
  // A stage other than None is needed, since without one the frame stepped below would hide the
  // hint just asked for.
  hints("SpeedUp");
  using V = std::vector<bool>;
  struct Case {
    int action;
    V shown;
  };
  // Hints are numbered 0 to 2, so 3 and -1 lie just outside the range and hide everything. Each of
  // them follows a valid number, so there is a hint on show for it to hide.
  for (const Case& c : {Case{1, V{false, true, false}}, Case{0, V{true, false, false}}, Case{3, V{false, false, false}},
                        Case{2, V{false, false, true}}, Case{-1, V{false, false, false}}}) {
    behaviour<HelpThings>("Help").ActivateHelp(c.action);
    frames(1);
    EXPECT_EQ(hintsShown(), c.shown) << c.action;
  }
}

TEST_F(HelpTest, WithoutAStageEveryHintHidesInTheNextFrame) {
  for (const char* stage : {"None", "Traffic"}) {
    SCOPED_TRACE(stage);
    hints(stage);
    object("Help/Hint 2").setActive(true);  // a scene action shows a hint
    frames(1);
    // With None the hint shown by hand is gone after one frame; with Traffic it has to survive
    // that same frame.
    EXPECT_EQ(hintsShown()[2], std::string(stage) != "None");
  }
}

TEST_F(HelpTest, HelpThingsIsFoundWhenNoneIsRecorded) {
  hints("None");
  // Clearing the record forces the next call to search the scene. The second check reads the field
  // directly, to see that the search stored what it found.
  HelpThings::instance = nullptr;
  EXPECT_EQ(HelpThings::Instance(), &behaviour<HelpThings>("Help"));
  EXPECT_EQ(HelpThings::instance.get(), &behaviour<HelpThings>("Help")) << "and then recorded";
}

// A bus drives through a hint's stretch of road: the hint comes up on the way in and goes on the
// way out.
TEST_F(HelpTest, AStretchOfRoadBringsItsHintUpWhileTheBusIsInIt) {
  struct Case {
    const char* stage;
    Stage value;
    int hint;
  };
  // The stages map to hints 0 to 4 in the order listed, and the scene is built anew for each, so
  // no hint is left over from the stage before.
  for (const Case c : {Case{"SpeedUp", Stage::SpeedUp, 0}, Case{"slow", Stage::slow, 1}, Case{"Left", Stage::Left, 2},
                       Case{"Right", Stage::Right, 3}, Case{"Traffic", Stage::Traffic, 4}}) {
    SCOPED_TRACE(c.stage);
    std::string hintObjects, refs;
    for (int i = 0; i < 5; ++i) {
      hintObjects += std::string(i ? ", " : "") + R"({"name": "Hint )" + std::to_string(i) + R"(", "active": false})";
      refs += std::string(i ? ", " : "") + "\"Help/Hint " + std::to_string(i) + "\"";
    }
    // The zone is 30 long and centred at z 50, so it covers 35 to 65. The bus is 6 long, so it
    // touches the zone while its centre is between 32 and 68. The help object is given no stage
    // and has to start at None.
    load(R"({"objects": [
      {"name": "Help", "behaviours": [{"type": "HelpThings", "fields": {"HelpObj": [)" + refs + R"(]}}],
       "children": [)" + hintObjects + R"(]},
      {"name": "Zone", "position": [0, 0, 50], "behaviours": [
         {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [16, 8, 30]}},
         {"type": "HelpCollider", "fields": {"NextState": ")" + c.stage + R"("}}]},
      {"name": "Bus", "tag": "Player", "behaviours": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                                                     {"type": "BoxCollider", "fields": {"size": [2, 2, 6]}}]}]})");
    Transform& bus = object("Bus").transform();
    HelpThings& help = behaviour<HelpThings>("Help");
    auto driveTo = [&](float z) {
      for (int i = 0; i < 30; ++i) {
        // Dividing the distance left by the frames left gives equal steps and lands on the target
        // at the last one. From 20 to 50 that is 1 unit a frame; even the longest drive, 50 to
        // 100, moves under 2 units a frame, so the bus can't jump over the zone.
        bus.setPosition({0, 0, bus.position().z + (z - bus.position().z) / static_cast<float>(30 - i)});
        frames(1);
      }
    };
    // At 20 the front of the bus is at 23, still short of the zone, so the stage must not have
    // changed yet.
    driveTo(20);
    EXPECT_EQ(help.HelpStage, Stage::None);
    driveTo(50);
    EXPECT_EQ(help.HelpStage, c.value);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(object("Help/Hint " + std::to_string(i)).activeSelf(), i == c.hint) << i;
    // At 100 the back of the bus is at 97, well past the zone's end at 65.
    driveTo(100);
    EXPECT_EQ(help.HelpStage, Stage::None);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(object("Help/Hint " + std::to_string(i)).activeSelf()) << i;
  }
}

}  // namespace
}  // namespace bd::test
