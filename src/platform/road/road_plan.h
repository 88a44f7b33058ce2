#pragma once
// SPDX-License-Identifier: Apache-2.0
// A road as a level designer writes it: a list of pieces (straights, curves, ramps with their jumps,
// gaps, lifts) with markers between them (checkpoints, objects placed beside the road, zones laid
// over a length of it, barrier runs switched on and off, the parking bay), and the centre line laid
// out from them: samples along the line with position, heading, slope, banking and width, and what
// the road is like between one sample and the next.
//
// Road space: the road starts at the origin heading +z; x is right, y up; metres and degrees. A
// positive curve angle turns right (heading 90 faces +x); a positive bank lowers the edge on the
// inside of the curve.
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace bd {

enum class PieceKind {
  Straight,    // `length` ahead, gaining `climb` on an eased slope (no kink at either end)
  Curve,       // an arc of `angle` degrees on `radius`, gaining `climb`, leaning by `bank` at its middle
  Ramp,        // rises `height` straight over `length`; with `gap` > 0 a jump: `gap` metres of air to a
               // landing `climb` metres above the ramp's foot; with no gap the road goes on from the top.
               // A catch volume held some metres under the last road the bus was over must stay below
               // the whole flight: keep landings within a few metres of the lip's height
  Gap,         // `length` metres with no road, landing `climb` metres higher
  Lift,        // a moving platform `length` long at the road's height, lifting the bus `climb` metres
  Checkpoint,  // `object` placed here on the road, stretched across to the road's width
  Place,       // `object` placed `ahead` metres on, `offset` metres to the right, turned by `turn`
  Zone,        // `object` laid over the next `length` metres; the autopilot keeps below `speed` in it
  Barriers,    // barriers on `side` from here on
  Parking,     // `object` (the bay) placed here; the autopilot stops in it
};

enum class RoadSide { Both, Left, Right, None };

struct RoadPiece {
  PieceKind kind = PieceKind::Straight;
  float length = 0.0f;  // metres
  float angle = 0.0f;   // degrees, positive to the right
  float radius = 40.0f; // metres
  float climb = 0.0f;   // metres
  float height = 0.0f;  // metres (ramps)
  float gap = 0.0f;     // metres (ramps)
  float bank = 0.0f;    // degrees
  float width = 0.0f;   // metres the road changes to over the piece; 0 keeps the width
  float speed = 0.0f;   // km/h the autopilot keeps below over the piece; 0: no limit of its own
  float offset = 0.0f;  // metres to the right of the centre line
  float ahead = 0.0f;   // metres along the road
  float turn = 0.0f;    // degrees added to the road's heading
  RoadSide side = RoadSide::Both;
  bool fit = false;     // place: stretch the object across to the road's width (a finish gate)
  Ref<SceneObject> object;
  static void describe(TypeBuilder<RoadPiece>& t);
};

// What the road is like from the previous sample to this one.
enum class Surface { None, Road, Ramp, Lift };
// Drawn and driven on (a lift's stretch is the platform's, not the road's).
inline bool hasSurface(Surface k) { return k == Surface::Road || k == Surface::Ramp; }

struct RoadSample {
  float s = 0.0f;       // metres along the centre line
  Vec3 position{0.0f};  // on the centre line at the surface
  float yaw = 0.0f;     // degrees
  float pitch = 0.0f;   // degrees, positive nose up
  float bank = 0.0f;    // degrees, positive lowers the right edge
  float width = 12.0f;  // metres
  float curvature = 0.0f;  // 1 / metres of the piece it lies in (0 on straights)
  float rampRise = 0.0f;   // metres a ramp has risen here above its foot (its sides reach down to it)
  int piece = -1;          // index of the piece it lies in
  // Of the stretch from the previous sample to this one:
  Surface surface = Surface::None;
  bool leftBarrier = false, rightBarrier = false;
  bool kerbs = false;

  Vec3 forward() const;  // along the road, with its slope
  Vec3 flatForward() const;
  Vec3 right() const;    // across the road, with its banking
  Vec3 up() const;
  // The point `across` metres right of the centre line and `above` metres over the surface.
  Vec3 at(float across, float above = 0.0f) const;
};

// A marker's place on the road: the pose an object gets there.
struct Placement {
  int piece = -1;
  Vec3 position{0.0f};
  float yaw = 0.0f;
  float pitch = 0.0f;
  float length = 0.0f;  // zones: metres covered
  float width = 0.0f;   // the road's width there
  float s = 0.0f;
};

// A jump: its ramp's lip, where it lands, and the road's pose at both.
struct JumpPlan {
  int piece = -1;
  RoadSample lip;      // the top of the ramp, where the flight starts
  RoadSample landing;  // where the road begins again
};

struct LiftPlan {
  int piece = -1;
  RoadSample foot;  // the platform's near end, at the lower road
  float length = 0.0f;
  float climb = 0.0f;
};

struct RoadLayout {
  std::vector<RoadSample> samples;
  std::vector<Placement> placements;  // one per marker piece, in piece order (index by `piece`)
  std::vector<JumpPlan> jumps;
  std::vector<LiftPlan> lifts;
  float length() const { return samples.empty() ? 0.0f : samples.back().s; }
  // The centre line's pose at a station (between samples, blended).
  RoadSample sampleAt(float s) const;
  const Placement* placementOf(int piece) const;
  // [first, last] sample indices of each run of road with a surface.
  std::vector<std::pair<int, int>> stretches() const;
};

struct RoadShape {
  float width = 12.0f;              // metres at the start
  RoadSide barriers = RoadSide::Both;  // at the start
};

// Places where the road runs into another part of itself: stations (a, b) of two samples more than a
// road's width apart along it that lie closer than their widths across and within `headroom` metres
// of each other's height (a bridge over the road is fine).
std::vector<std::pair<float, float>> selfOverlaps(const RoadLayout& layout, float headroom = 7.0f);

// A jump's flight (lip, apex, landing, a little way on) and the two views of it, in road space:
// the jump camera beside the middle of the flight and the landing view ahead of the landing.
// The road builder places them; the scenery keeps the lines of sight between them clear.
struct JumpFlight {
  Vec3 lip, apex, land, on;
  Vec3 camera, landingView;
};
JumpFlight jumpFlight(const RoadLayout& layout, const JumpPlan& jump);

// Lays the centre line out. Pieces with nonsense values (negative or endless lengths, a zero
// radius, heights beyond a few hundred metres, numbers that are not numbers) are read as the
// nearest sensible ones, and no piece is laid once a road has 200,000 samples; a marker
// with nothing to place is still recorded.
RoadLayout layOutRoad(const std::vector<RoadPiece>& pieces, const RoadShape& shape);

}  // namespace bd
