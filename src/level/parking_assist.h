#pragma once
// SPDX-License-Identifier: Apache-2.0
// ParkingAssist, on the driving screen: near a parking bay, a small top view with the bay's
// outline and the bus as a box with its nose, turned as the bus stands to the bay (the bay points
// up), and a ring that fills over the 3 s hold while the parking panel counts it. The outline
// turns `goodColor` while the bus stands near enough to the bay's centre and lined up with it.
// The setting "ParkingAssist" (on by default) turns it off.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <memory>
#include <vector>

namespace bd {

class ParkingController;

class ParkingAssist : public Behaviour {
 public:
  Ref<SceneObject> inset;          // the view, shown near a bay
  Ref<Image> bayArea;              // the bay's ground, upright in the middle of the view
  std::vector<Ref<Image>> bayLines;  // its left, right and back lines
  Ref<Image> busBody;              // the bus's outline, turned with it
  Ref<Image> busNose;              // a mark at its front end
  Ref<Image> ring;                 // fills with the parking hold
  float metresAcross = 30.0f;      // what the view's width shows at the closest (it widens to
                                   // keep a bus still far off in it)
  float showDistance = 35.0f;      // metres from a bay's centre at which the view shows
  float lineMetres = 0.35f;        // the lines' width, metres
  Color lineColor{1, 1, 1, 1};
  Color goodColor{0.3f, 0.9f, 0.4f, 1};

  bool insetShown() const;
  bool linedUp() const { return m_good; }
  // The round mask the ring is drawn with (an antialiased white ring on clear).
  static std::shared_ptr<Texture2D> ringSprite();

  void onFrame() override;
  static void describe(TypeBuilder<ParkingAssist>& t);

 private:
  ParkingController* nearestBay(const Vec3& busPosition) const;
  void draw(const ParkingController& bay, const SceneObject& bus);
  void show(bool shown);
  std::vector<Ref<ParkingController>> m_bays;
  bool m_looked = false;
  bool m_good = false;
};

}  // namespace bd
