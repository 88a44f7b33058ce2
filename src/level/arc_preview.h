#pragma once
// SPDX-License-Identifier: Apache-2.0
// ArcPreview, on the driving screen: while the bus heads for a jump ramp fast enough to take off
// from it, a row of marks in the air shows the arc it will fly and a disc where it will land. The
// arc is the one the ramp's path follower would fly now, through its points; it still shows in the
// jump camera's view until the bus takes off. Nothing shows during a flight, below the ramp's
// least speed or away from ramps, nor where no frame is shown (a headless run without pictures).
// The setting "JumpArcPreview" (on by default) turns it off.
#include "platform/core/registry.h"
#include "platform/render/model/render_model.h"

#include <memory>
#include <vector>

namespace bd {

class JumpControl;

class ArcPreview : public Behaviour {
 public:
  int marks = 18;                       // along the arc
  float markSize = 0.8f;                // metres across
  float landingSize = 6.0f;             // metres across the landing disc
  float showDistance = 80.0f;           // metres from the ramp at which the arc shows
  float groundBelowLanding = 0.45f;     // metres from the arc's end down to the road
  std::shared_ptr<Material> material;   // the marks'
  std::shared_ptr<Material> landingMaterial;

  bool shown() const;
  // The ramp whose arc shows, if any.
  JumpControl* ramp() const { return m_ramp.get(); }

  void onFrame() override;
  static void describe(TypeBuilder<ArcPreview>& t);

 private:
  JumpControl* rampAhead(const SceneObject& bus, float speed) const;
  void build();
  void drawArc(const JumpControl& ramp);
  void show(bool shown);
  std::vector<Ref<JumpControl>> m_ramps;
  bool m_looked = false;
  Ref<SceneObject> m_root;
  std::vector<Ref<SceneObject>> m_marks;
  Ref<SceneObject> m_landing;
  Ref<JumpControl> m_ramp;
};

}  // namespace bd
