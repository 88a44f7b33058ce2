// SPDX-License-Identifier: Apache-2.0
// The registered names, fields and operations of the level's extras.
#include "level/level_extras.h"

namespace bd {

// The strings are the names by which scene files, actions and the driver find these types. A class
// can be renamed in C++, but changing its string breaks whatever still uses the old one.
void registerLevelExtras() {
  Registry& r = Registry::get();
  r.add<BestRunRecorder>("BestRunRecorder");
  r.add<GhostPlayer>("GhostPlayer");
  r.add<SpeedReadout>("SpeedReadout");
  r.add<BestTimeLabel>("BestTimeLabel");
  r.add<BrakeZoneLamp>("BrakeZoneLamp");
  r.add<HudScale>("HudScale");
  r.add<MaterialColour>("MaterialColour");
  r.add<ImageColour>("ImageColour");
  r.add<ColourPalette>("ColourPalette");
  r.add<OneThumbMode>("OneThumbMode");
  r.add<RumbleFeedback>("RumbleFeedback");
  r.add<ParkingAssist>("ParkingAssist");
  r.add<ArcPreview>("ArcPreview");
}

}  // namespace bd
