#pragma once
// SPDX-License-Identifier: Apache-2.0
// The Road behaviour: a level's track written as a list of pieces (see road_plan.h) that builds
// itself the first time its level is shown, so only the level played pays for its geometry. It
// lays the centre line out from its own object's place and heading and makes, as children of its
// object:
//   "Stretch N"   the driving surface of each run of road (layer `surfaceLayer`, one collider),
//                 with children "Ramp", "Sides" and "Kerbs" drawn in their own materials;
//   "Barriers N"  the barrier runs of that stretch, solid, carrying `barrierBehaviours`;
//   "Pillars"     under the stretches that run high above the ground (when there is ground);
//   "Route"       the autopilot's route along the road.
// It places the objects its marker pieces name (checkpoints and gates stretched across the road,
// props, zones stretched over their length, the parking bay); a jump ramp's object gets its flight laid out (the points of the
// parabolic path follower found in it, in name order, and its children "Jump Camera" and
// "Landing View"), a lift's object gets its climb (the keys of the keyframe animation found in it).
// Into `ground` it grows the ground with canyons under the jumps ("Ground", "Canyon") and, when
// `catchBehaviours` names any, "Catch": the trigger sheet of ground_catch.h just above the ground
// beside the road, carrying those behaviours, so a bus that leaves the road is caught where it
// comes down; and into each scenery entry's group the scenery, one mesh per material.
#include "platform/core/registry.h"
#include "platform/render/model/render_model.h"
#include "platform/road/road_plan.h"
#include "platform/road/road_route.h"
#include "platform/road/road_scenery.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

// One kind of scenery for a road to grow (see SceneryPlan for the placement fields). `materials`
// lists the looks of the kind's parts in the order road_scenery.h gives them.
struct RoadScenery {
  SceneryKind kind = SceneryKind::Trees;
  Ref<SceneObject> group;  // where it is made (the environment dressing it belongs to)
  std::vector<std::shared_ptr<Material>> materials;
  float from = 0.0f, to = 0.0f, spacing = 30.0f;
  int count = 10;
  RoadSide side = RoadSide::Both;
  float offset = 8.0f, spread = 12.0f, height = 0.0f, scale = 1.0f;
  int seed = 1;
  bool solid = true;  // what stands on the ground can be hit
  static void describe(TypeBuilder<RoadScenery>& t);
};

class Road : public Behaviour {
 public:
  std::vector<RoadPiece> pieces;
  float width = 12.0f;          // metres at the start
  RoadSide barriers = RoadSide::Both;
  float depth = 1.2f;           // metres the sides reach below the surface
  float kerbWidth = 0.8f;
  // Metres above the surface: well above the underside of a bus's body (0.9 m up), so a bus driven
  // into a barrier meets its face. Barely taller than that, the body caught only the top edge, rode
  // up it and put its wheels on the top.
  float barrierHeight = 1.5f;
  float barrierWidth = 0.5f;
  bool endWalls = true;
  int surfaceLayer = 12;        // the layer the bus's ground probe records for the fail zone
  float objectWidth = 12.0f;    // metres of road the track objects are made for (gates are stretched)
  std::shared_ptr<Material> surfaceMaterial, rampMaterial, sideMaterial, kerbMaterial, barrierMaterial,
      pillarMaterial;
  std::vector<std::string> barrierBehaviours;  // behaviour types put on each barrier run
  // The autopilot's route.
  float cruiseSpeed = 75.0f;    // km/h
  float cornerGrip = 2.6f;      // m/s²
  // Ground and scenery.
  Ref<SceneObject> ground;      // empty: no ground (a road in the sky)
  std::shared_ptr<Material> groundMaterial, canyonMaterial;
  float groundDrop = 1.2f;      // metres below the lowest surface
  float groundMargin = 160.0f;  // metres beyond the road's bounds
  std::vector<std::string> catchBehaviours;  // behaviour types put on the catch sheet (none: no sheet)
  float catchHeight = 1.2f;     // metres the catch sheet lies above the ground
  float catchClearance = 1.5f;  // metres the sheet keeps from the barriers' outer faces
  std::vector<RoadScenery> scenery;

  bool built() const { return m_built; }
  const RoadLayout& layout() const { return m_layout; }
  // The layout as it would be built now (for tools and tests; builds nothing).
  RoadLayout plan() const;
  RouteOptions routeOptions() const;
  // The ground's height in road space, once built: `groundDrop` below the lowest surface.
  float groundY() const;

  void onCreate() override;
  static void describe(TypeBuilder<Road>& t);

 private:
  void build();
  void buildStretches();
  void buildGroundAndScenery();
  void placeMarkers();
  void layJump(const JumpPlan& jump, SceneObject& object);
  void layLift(const LiftPlan& lift, SceneObject& object);
  void layRoute();

  RoadLayout m_layout;
  bool m_built = false;
};

void registerRoadTypes();

}  // namespace bd
