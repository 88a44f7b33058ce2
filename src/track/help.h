#pragma once
// SPDX-License-Identifier: Apache-2.0
// Help for the driver: the paged help panel (left and right buttons leaf through its pages), and
// the on-track hints grouped by a help stage.
//
// How a stage is reached: a HelpCollider is a trigger on the track. When the bus drives into it,
// the scene's HelpThings takes the collider's stage and shows the hint of that stage (hint
// number = stage - 1: SpeedUp 0, slow 1, Left 2, Right 3, Traffic 4); when the bus leaves it, the
// stage goes back to None, and HelpThings hides every hint in the next frame.
#include "platform/core/registry.h"
#include "platform/core/instance_ref.h"

#include <vector>

namespace bd {

enum class Stage { None = 0, SpeedUp = 1, slow = 2, Left = 3, Right = 4, Traffic = 5 };

class HelpThings : public Behaviour {
 public:
  static inline InstanceRef<HelpThings> instance;
  Stage HelpStage = Stage::None;
  std::vector<Ref<SceneObject>> HelpObj;  // the hints, index = hint number
  Ref<SceneObject> HelpPanel;              // a help panel (kept for the designers)

  // The recorded object, else the first HelpThings of the loaded scenes (then recorded).
  static HelpThings* Instance();
  // Shows hint `action` and hides every other; a number outside the list hides them all.
  void ActivateHelp(int action);

  void onCreate() override;
  void onFrame() override;
  static void describe(TypeBuilder<HelpThings>& t);
};

// The hint number of a stage (-1 for None).
int hintOf(Stage stage);

class HelpCollider : public Behaviour {
 public:
  Stage NextState = Stage::None;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  static void describe(TypeBuilder<HelpCollider>& t);
};

class HelpPanel : public Behaviour {
 public:
  std::vector<Ref<SceneObject>> panels;  // the pages, in reading order
  int index = 0;                         // the page shown

  void Left();
  void Right();
  // Hides the panel; it opens again at the same page.
  void Close();
  static void describe(TypeBuilder<HelpPanel>& t);

 private:
  void turnTo(int page);
};

void registerHelpTypes();

}  // namespace bd
