#pragma once
// SPDX-License-Identifier: Apache-2.0
// Small labels of the gameplay screens that show one value each:
//   SpeedReadout   the bus's speed as a number, "87 km/h", beside the speed bar;
//   BestTimeLabel  the level's best time on this difficulty ("Best 01:23.4"), on the start panel
//                  and the complete panel, which says so when the run just set it;
//   BrakeZoneLamp  shows its lamp while a brake zone holds the bus back.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd {

class SpeedReadout : public Behaviour {
 public:
  Ref<Text> label;             // empty: the Text on this object
  std::string suffix = " km/h";
  void onFrame() override;
  static void describe(TypeBuilder<SpeedReadout>& t);

 private:
  int m_shown = -1;
};

class BestTimeLabel : public Behaviour {
 public:
  Ref<Text> label;                           // empty: the Text on this object
  std::string prefix = "Best ";              // before the time
  std::string noneText = "No best time yet";  // when the level has none on this difficulty
  std::string newBestText = "New best! ";    // before the time when this run set it
  void onActivate() override;
  // Shows the stored best time now.
  void Refresh();
  static void describe(TypeBuilder<BestTimeLabel>& t);
};

class BrakeZoneLamp : public Behaviour {
 public:
  Ref<SceneObject> lamp;
  void onFrame() override;
  static void describe(TypeBuilder<BrakeZoneLamp>& t);
};

}  // namespace bd
