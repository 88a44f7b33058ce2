// SPDX-License-Identifier: Apache-2.0
// The fifteen levels as the gameplay scene holds them: each is a road that never runs into itself,
// ends at a finish line or a parking bay, has a fail zone, lands its jumps within reach of the road
// it flew from, and places every object its pieces name.
#include "app/app.h"
#include "level/main_script.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/road/road.h"
#include "track/check_point_controller.h"
#include "track/parking_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace bd {
namespace {

class LevelData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log::setEcho(false);
    registerAllTypes();
    SceneLoader::setAssetsRoot(assetsDirectory());
    std::string error;
    scene = SceneLoader::load(assetsDirectory() / "scenes" / "gameplay" / "gameplay.json", "GamePlay", 7, error);
    ASSERT_TRUE(scene) << error;
  }
  static void TearDownTestSuite() {
    scene.reset();
    SceneLoader::setAssetsRoot({});
  }
  static SceneObject* level(int i) { return scene->find("Levels/Level " + std::to_string(i)); }
  static Road* roadOf(int i) {
    SceneObject* l = level(i);
    return l ? l->getBehaviourInChildren<Road>(true) : nullptr;
  }
  static inline std::unique_ptr<Scene> scene;
};

TEST_F(LevelData, EveryLevelIsARoadThatNeverRunsIntoItself) {
  for (int i = 0; i < 15; ++i) {
    Road* road = roadOf(i);
    ASSERT_NE(road, nullptr) << "level " << i;
    const RoadLayout layout = road->plan();
    EXPECT_GT(layout.length(), 300.0f) << "level " << i;
    for (const auto& [a, b] : selfOverlaps(layout))
      ADD_FAILURE() << "level " << i << ": the road at " << a << " m runs into itself at " << b << " m";
  }
}

TEST_F(LevelData, EveryLevelEndsAndCatchesFalls) {
  for (int i = 0; i < 15; ++i) {
    SceneObject* l = level(i);
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->getBehaviourInChildren<FailControll>(true), nullptr) << "level " << i << " has no fail zone";
    const bool finish = l->getBehaviourInChildren<FinishTrigger>(true) != nullptr;
    const bool bay = l->getBehaviourInChildren<ParkingController>(true) != nullptr;
    EXPECT_TRUE(finish != bay) << "level " << i << " ends at exactly one finish line or bay";
    EXPECT_TRUE(i >= 5 || bay) << "stairs level " << i << " ends in a parking bay";
  }
}

TEST_F(LevelData, PiecesNameTheirObjectsAndJumpsLandWithinReach) {
  for (int i = 0; i < 15; ++i) {
    Road* road = roadOf(i);
    ASSERT_NE(road, nullptr);
    for (std::size_t k = 0; k < road->pieces.size(); ++k) {
      const RoadPiece& p = road->pieces[k];
      const bool needsObject = p.kind == PieceKind::Checkpoint || p.kind == PieceKind::Place ||
                               p.kind == PieceKind::Zone || p.kind == PieceKind::Parking ||
                               p.kind == PieceKind::Lift || (p.kind == PieceKind::Ramp && p.gap > 0);
      EXPECT_TRUE(!needsObject || p.object) << "level " << i << " piece " << k << " places nothing";
      if (p.kind == PieceKind::Ramp && p.gap > 0 && p.object) {
        EXPECT_NE(p.object->getBehaviourInChildren<ParabolicPathFollower>(true), nullptr)
            << "level " << i << " piece " << k << ": a jump without a flight";
      }
    }
    // The fail zone rides 9 m under the last road the bus was over: a flight may drop at most a few
    // metres below its lip or the zone catches the bus before it lands.
    for (const JumpPlan& j : road->plan().jumps)
      EXPECT_LT(j.lip.position.y - j.landing.position.y, 6.0f) << "level " << i << " jump at " << j.lip.s << " m";
  }
}

}  // namespace
}  // namespace bd
