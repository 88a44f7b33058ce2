// SPDX-License-Identifier: Apache-2.0
// Leaving the road on the simple levels, driven headless through the real game: a bus that comes
// down on the ground beside the road (or past its end) is caught as a fall is and put back at its
// last checkpoint; a bus driven into a barrier at the speeds and angles a player reaches stays on
// the road; every jump still flies and lands on the road without being caught.
#include "../app/app_fixture.h"

#include "level/main_script.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/road/road.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace bd::test {
namespace {

constexpr int kFirstSimpleLevel = 5, kLastLevel = 14;

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
  return b;
}

class LeavingTheRoad : public AppTest {
 protected:
  // Starts a simple level at Easy with the clock running and no adverts; returns its road.
  Road& start(int level, int bus = 0) {
    ok("ads fill off");
    ok("pref set SimpleMode string true");
    ok("pref set CurrentDifficulty string Easy");
    ok("play " + std::to_string(level) + " " + std::to_string(bus));
    ok("call MainScript.StartGame");
    frames(2);
    m_bus = bus;
    SceneObject* l = findObject("Levels/Level " + std::to_string(level));
    Road* road = l ? l->getBehaviourInChildren<Road>(true) : nullptr;
    if (!road || !road->built()) throw std::runtime_error("level " + std::to_string(level) + " has no built road");
    return *road;
  }
  // Road space to the world.
  static Vec3 world(const Road& road, const Vec3& local) { return road.transform().transformPoint(local); }
  static float worldYaw(const Road& road, float yaw) { return yaw + road.transform().eulerAngles().y; }

  void place(const Vec3& p, float yaw) {
    ok("place " + num(p.x) + " " + num(p.y) + " " + num(p.z) + " " + num(yaw));
  }
  // Sets the bus moving at `kmh` along the heading `yaw` (degrees, 90 faces +x).
  void launch(float kmh, float yaw) {
    const float v = kmh / 3.6f, r = glm::radians(yaw);
    ok("set \"Vehicles/Bus " + std::to_string(m_bus) + ":Rigidbody.velocity\" [" + num(v * std::sin(r)) + ", 0, " +
       num(v * std::cos(r)) + "]");
  }
  int respawns() { return ok("get MainScript.reSpawnCount").value("value", -1); }
  static Vec3 busPosition() {
    VehicleController* vc = playerVehicle();
    return vc ? vc->transform().position() : Vec3(NAN);
  }
  // The bus's place across the road: metres from the centre line (road space, on the flat), and
  // the station of the nearest sample.
  static float offCentre(const Road& road, float* station = nullptr) {
    const Vec3 p = road.transform().inverseTransformPoint(busPosition());
    float best = 1e30f;
    for (const RoadSample& x : road.layout().samples) {
      const float d = glm::length(Vec2(p.x - x.position.x, p.z - x.position.z));
      if (d < best) {
        best = d;
        if (station) *station = x.s;
      }
    }
    return best;
  }

  int m_bus = 0;
};

// ---- caught on the ground ----------------------------------------------------------------------

enum class Spot { Left, Right, PastTheEnd };

struct GroundCase {
  int level;
  Spot spot;
};

void PrintTo(const GroundCase& c, std::ostream* os) { *os << "level " << c.level << " spot " << static_cast<int>(c.spot); }

class OffTheRoad : public LeavingTheRoad, public ::testing::WithParamInterface<GroundCase> {};

// The bus is put down upright on its wheels on the grass, where it would roll to after going over
// a barrier or off the end: nothing holds it there, it is respawned at the checkpoint it passed.
TEST_P(OffTheRoad, ABusOnTheGroundBesideTheRoadIsRespawnedAtItsLastCheckpoint) {
  const GroundCase c = GetParam();
  Road& road = start(c.level);
  const RoadLayout& layout = road.layout();
  const Placement* first = nullptr;
  for (const Placement& pl : layout.placements)
    if (road.pieces[static_cast<std::size_t>(pl.piece)].kind == PieceKind::Checkpoint) {
      first = &pl;
      break;
    }
  ASSERT_NE(first, nullptr);
  SceneObject* checkpoint = road.pieces[static_cast<std::size_t>(first->piece)].object.get();
  ASSERT_NE(checkpoint, nullptr);
  place(checkpoint->transform().position(), worldYaw(road, first->yaw));
  frames(3);
  ASSERT_EQ(MainScript::Instance()->PreviousCheckPoint.get(), &checkpoint->transform());

  Vec3 spot;
  if (c.spot == Spot::PastTheEnd) {
    const RoadSample& end = layout.samples.back();
    spot = end.position + end.flatForward() * 20.0f;
  } else {
    const RoadSample x = layout.sampleAt(first->s + 30.0f);
    spot = x.at((c.spot == Spot::Left ? -1.0f : 1.0f) * (x.width * 0.5f + 8.0f));
  }
  spot.y = road.groundY() + 1.0f;  // the wheels' centres a little over the grass
  place(world(road, spot), worldYaw(road, first->yaw));
  ASSERT_TRUE(stepUntil([] { return DataStorage::Level_Fail; }, 1.5)) << "the bus lies on the ground, not caught";
  EXPECT_EQ(respawns(), 0);
  ASSERT_TRUE(stepUntil([] { return !DataStorage::Level_Fail; }, 0.3));
  EXPECT_EQ(respawns(), 1);
  const Vec3 at = busPosition(), cp = checkpoint->transform().position();
  EXPECT_LT(glm::length(Vec2(at.x - cp.x, at.z - cp.z)), 0.5f) << "respawned away from the checkpoint";
}

std::vector<GroundCase> groundCases() {
  std::vector<GroundCase> out;
  for (int l = kFirstSimpleLevel; l <= kLastLevel; ++l)
    for (Spot s : {Spot::Left, Spot::Right, Spot::PastTheEnd}) out.push_back({l, s});
  return out;
}

std::string groundCaseName(const ::testing::TestParamInfo<GroundCase>& info) {
  const char* spot = info.param.spot == Spot::Left ? "Left" : info.param.spot == Spot::Right ? "Right" : "PastTheEnd";
  return "Level" + std::to_string(info.param.level) + spot;
}

INSTANTIATE_TEST_SUITE_P(SimpleLevels, OffTheRoad, ::testing::ValuesIn(groundCases()), groundCaseName);

// ---- barriers hold ------------------------------------------------------------------------------

struct BarrierCase {
  int bus;
  float kmh;
  float angle;  // degrees off the road's heading
  bool left;
};

void PrintTo(const BarrierCase& c, std::ostream* os) {
  *os << "bus " << c.bus << " at " << c.kmh << " km/h, " << c.angle << " degrees " << (c.left ? "left" : "right");
}

class IntoABarrier : public LeavingTheRoad, public ::testing::WithParamInterface<BarrierCase> {};

// Level 5's first straight, the bus steering on into the barrier: it is stopped or turned back,
// never over it and never caught.
TEST_P(IntoABarrier, ABusDrivenIntoABarrierStaysOnTheRoad) {
  const BarrierCase c = GetParam();
  Road& road = start(5, c.bus);
  const RoadSample x = road.layout().sampleAt(30.0f);
  const float yaw = worldYaw(road, x.yaw + (c.left ? -c.angle : c.angle));
  place(world(road, x.position + Vec3(0, 0.5f, 0)), yaw);
  launch(c.kmh, yaw);
  ok(std::string("drive gas=1 steer=") + (c.left ? "-0.3" : "0.3"));
  float worst = 0.0f;
  for (int i = 0; i < 18; ++i) {
    frames(10);
    worst = std::max(worst, offCentre(road));
  }
  EXPECT_LT(worst, x.width * 0.5f) << "the bus's centre went over the barrier";
  EXPECT_EQ(respawns(), 0);
  EXPECT_FALSE(DataStorage::Level_Fail);
}

std::vector<BarrierCase> barrierCases() {
  std::vector<BarrierCase> out;
  for (int bus : {0, 4})  // the city bus and the widest, heaviest coach
    for (float kmh : {40.0f, 65.0f, 90.0f})
      for (float angle : {15.0f, 30.0f, 45.0f})
        for (bool left : {true, false}) out.push_back({bus, kmh, angle, left});
  return out;
}

std::string barrierCaseName(const ::testing::TestParamInfo<BarrierCase>& info) {
  const BarrierCase& c = info.param;
  return "Bus" + std::to_string(c.bus) + "At" + std::to_string(static_cast<int>(c.kmh)) + "KmhAnd" +
         std::to_string(static_cast<int>(c.angle)) + "Degrees" + (c.left ? "Left" : "Right");
}

INSTANTIATE_TEST_SUITE_P(Level5, IntoABarrier, ::testing::ValuesIn(barrierCases()), barrierCaseName);

// ---- jumps still land ---------------------------------------------------------------------------

class Jumps : public LeavingTheRoad, public ::testing::WithParamInterface<int> {};

// Every jump of a simple level, as the autopilot takes them on its drive through the level: each
// flight starts, ends on the road beyond its gap, and nothing catches the bus on the way.
TEST_P(Jumps, EveryJumpFliesAndLandsOnTheRoadUncaught) {
  const int level = GetParam();
  Road& road = start(level);
  MainScript* ms = MainScript::Instance();
  ok("autopilot on");
  for (std::size_t j = 0; j < road.layout().jumps.size(); ++j) {
    const JumpPlan& jump = road.layout().jumps[j];
    ASSERT_TRUE(stepUntil([ms] { return ms->IsJumping; }, 300.0)) << "level " << level << " jump " << j << " never took off";
    ASSERT_TRUE(stepUntil([ms] { return !ms->IsJumping; }, 10.0)) << "level " << level << " jump " << j << " never landed";
    frames(30);
    float station = 0.0f;
    EXPECT_LT(offCentre(road, &station), jump.landing.width * 0.5f) << "level " << level << " jump " << j;
    EXPECT_GT(station, jump.landing.s) << "level " << level << " jump " << j << " came down short";
    EXPECT_EQ(respawns(), 0) << "level " << level << " jump " << j;
    EXPECT_FALSE(DataStorage::Level_Fail) << "level " << level << " jump " << j;
  }
}

std::string levelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(SimpleLevels, Jumps, ::testing::Range(kFirstSimpleLevel, kLastLevel + 1), levelName);

}  // namespace
}  // namespace bd::test
