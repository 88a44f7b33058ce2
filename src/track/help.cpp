// SPDX-License-Identifier: Apache-2.0
#include "track/help.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "track/player.h"

namespace bd {

HelpThings* HelpThings::Instance() { return instance.registeredOrFound(true); }

// The first object created takes the slot; a later one leaves it alone as long as the recorded one
// is still there.
void HelpThings::onCreate() {
  if (!instance) instance = this;
}

void HelpThings::ActivateHelp(int action) {
  // The index is compared as a signed number, so -1 matches no hint and the loop switches them all
  // off. With five hints, action 2 turns on the third and turns off the other four.
  for (std::size_t i = 0; i < HelpObj.size(); ++i) setActive(HelpObj[i], static_cast<int>(i) == action);
}

void HelpThings::onFrame() {
  // Without a stage no hint stays up, whoever showed it.
  if (HelpStage == Stage::None) ActivateHelp(-1);
}

// This ties the order of HelpObj to the numbers of Stage: a stage added in the middle shifts every
// later hint by one.
int hintOf(Stage stage) { return static_cast<int>(stage) - 1; }

void HelpCollider::onTriggerEnter(Collider& other) {
  if (!track::isPlayer(other)) return;
  HelpThings* help = HelpThings::Instance();
  if (!help) return;
  // The stage has to change along with the hint: were it left at None, the next onFrame would hide
  // the hint again.
  help->HelpStage = NextState;
  help->ActivateHelp(hintOf(NextState));
}

void HelpCollider::onTriggerExit(Collider& other) {
  if (!track::isPlayer(other)) return;
  // Leaving one hint's stretch ends its stage only; a hint the bus drove into since stays.
  HelpThings* help = HelpThings::Instance();
  // Example: the bus enters a slow collider while still inside a SpeedUp one. On leaving the
  // first, HelpStage is slow and not SpeedUp, so the slow hint stays up.
  if (help && help->HelpStage == NextState) help->HelpStage = Stage::None;
}

// `page` must be a valid index, which Left and Right ensure; only the old index is checked here.
// Hiding comes before showing, so a panel with a single page ends up visible.
void HelpPanel::turnTo(int page) {
  if (index >= 0 && index < static_cast<int>(panels.size())) setActive(panels[static_cast<std::size_t>(index)], false);
  index = page;
  setActive(panels[static_cast<std::size_t>(index)], true);
}

void HelpPanel::Right() {
  const int pages = static_cast<int>(panels.size());
  if (pages == 0) return;
  // Of four pages, 3 goes on to 0; a negative index also lands in the list, at worst on page 0.
  turnTo(index + 1 >= pages || index + 1 < 0 ? 0 : index + 1);
}

void HelpPanel::Left() {
  const int pages = static_cast<int>(panels.size());
  if (pages == 0) return;
  // Of four pages, 2 goes back to 1 and 0 wraps to 3; an index past the end also lands on 3.
  turnTo(index <= 0 || index > pages ? pages - 1 : index - 1);
}

void HelpPanel::Close() { object().setActive(false); }

void HelpThings::describe(TypeBuilder<HelpThings>& t) {
  t.staticField("instance", instance.asRef())
      .field("HelpStage", &HelpThings::HelpStage)
      .field("HelpObj", &HelpThings::HelpObj)
      .field("HelpPanel", &HelpThings::HelpPanel)
      .op("ActivateHelp", &HelpThings::ActivateHelp);
}

void HelpCollider::describe(TypeBuilder<HelpCollider>& t) { t.field("NextState", &HelpCollider::NextState); }

void HelpPanel::describe(TypeBuilder<HelpPanel>& t) {
  t.field("panels", &HelpPanel::panels)
      .field("index", &HelpPanel::index)
      .op("Left", &HelpPanel::Left)
      .op("Right", &HelpPanel::Right)
      .op("Close", &HelpPanel::Close);
}

void registerHelpTypes() {
  Registry& r = Registry::get();
  // These numbers repeat the enum in the header, and hintOf calculates with them, so both lists
  // must change together.
  r.addEnum<Stage>("Stage", {{"None", 0}, {"SpeedUp", 1}, {"slow", 2}, {"Left", 3}, {"Right", 4}, {"Traffic", 5}});
  r.add<HelpThings>("HelpThings");
  r.add<HelpCollider>("HelpCollider");
  r.add<HelpPanel>("HelpPanel");
}

}  // namespace bd
