// SPDX-License-Identifier: Apache-2.0
// Checkpoints, the finish line, the fail zone and the general triggers of the test track.
#include "track_fixture.h"

#include "level/time_system.h"
#include "remote/xpromotion.h"

namespace bd::test {
namespace {

constexpr float kCruise = 35.0f;  // km/h: a steady pace through the gates

class CheckpointTest : public TrackTest {
 protected:
  Transform* respawnPoint() { return main().PreviousCheckPoint.get(); }
  Transform* checkpoint(int n) { return &object("Track/CheckPoint " + std::to_string(n)).transform(); }
  bool colliderOn(const std::string& path) { return behaviour<BoxCollider>(path).enabled(); }
  // Drives on at the cruising pace until the bus's centre passes z (or leaves the road).
  bool driveTo(float z, float kmh = kCruise) {
    return cruise(kmh, [&] { return busPosition().z > z; }, 40.0f);
  }
  bool driveBackTo(float z) {
    return cruise(kCruise, [&] { return busPosition().z < z; }, 40.0f);
  }
  // Puts the bus beside the road and lets it fall into the zone below its last road position,
  // until the level hears of the fall or the bus has dropped well past the zone.
  void fallOffTheRoad(float z) {
    const int falls = logCount("reSpawnCount:");
    place(25.0f, 0.5f, z);
    ASSERT_TRUE(until([&] { return busPosition().y < -8.0f || logCount("reSpawnCount:") > falls; }, 5.0f));
  }
};

TEST_F(CheckpointTest, TheChainRecordsEachCheckpointAndRevealsTheNext) {
  EXPECT_EQ(respawnPoint(), &object("Track/Start").transform());
  EXPECT_FALSE(shown("Track/CheckPoint 3"));
  EXPECT_TRUE(shown("Track/CheckPoint 1/Marker"));

  ASSERT_TRUE(driveTo(40.0f));
  EXPECT_EQ(respawnPoint(), checkpoint(1));
  EXPECT_FALSE(shown("Track/CheckPoint 1/Marker"));
  EXPECT_FALSE(colliderOn("Track/CheckPoint 1"));
  EXPECT_FALSE(shown("Track/CheckPoint 3"));

  ASSERT_TRUE(driveTo(70.0f));
  EXPECT_EQ(respawnPoint(), checkpoint(2));
  EXPECT_TRUE(shown("Track/CheckPoint 3"));
  EXPECT_TRUE(shown("Track/CheckPoint 3/Marker"));
  EXPECT_TRUE(colliderOn("Track/CheckPoint 3"));

  ASSERT_TRUE(driveTo(100.0f));
  EXPECT_EQ(respawnPoint(), checkpoint(3));
  EXPECT_FALSE(shown("Track/CheckPoint 3/Marker"));
  EXPECT_FALSE(colliderOn("Track/CheckPoint 3"));
}

TEST_F(CheckpointTest, DrivingBackThroughReachedCheckpointsChangesNothing) {
  ASSERT_TRUE(driveTo(70.0f));
  ASSERT_EQ(respawnPoint(), checkpoint(2));
  place(0.0f, 0.5f, 75.0f, 180.0f);
  ASSERT_TRUE(driveBackTo(15.0f));  // back through the second and the first
  EXPECT_EQ(respawnPoint(), checkpoint(2));
  EXPECT_FALSE(shown("Track/CheckPoint 1/Marker"));
  EXPECT_FALSE(shown("Track/CheckPoint 2/Marker"));
}

TEST_F(CheckpointTest, OutOfOrderTheLastReachedIsWhereTheBusRespawns) {
  place(0.0f, 0.5f, 45.0f);
  ASSERT_TRUE(driveTo(70.0f));  // the second one first
  ASSERT_EQ(respawnPoint(), checkpoint(2));
  EXPECT_TRUE(shown("Track/CheckPoint 3"));
  place(0.0f, 0.5f, 10.0f);
  ASSERT_TRUE(driveTo(38.0f));  // then the first
  EXPECT_EQ(respawnPoint(), checkpoint(1));

  fallOffTheRoad(38.0f);
  ASSERT_TRUE(until([] { return busPosition().y > 0.0f; }, 2.0f)) << "no respawn";
  seconds(0.5f);
  EXPECT_NEAR(busPosition().x, 0.0f, 0.3f);
  EXPECT_NEAR(busPosition().z, 30.0f, 0.3f);
  EXPECT_EQ(logCount("reSpawnCount: 0"), 1);
  EXPECT_FALSE(DataStorage::Level_Fail);
}

TEST_F(CheckpointTest, TheFailZoneRidesBelowTheRoadAndCatchesABusDrivingIntoTheGap) {
  place(0.0f, 0.5f, 300.0f);
  ASSERT_TRUE(driveTo(380.0f, 30.0f));
  // Over the road the zone is held 5 m below the bus.
  const Vec3 zone = object("Track/FailZone").transform().position();
  EXPECT_NEAR(zone.y, busPosition().y - 5.0f, 0.05f);
  EXPECT_NEAR(zone.z, busPosition().z, 1.0f);

  // Too slow for the jump: off the end of the road at z 452.
  ASSERT_TRUE(cruise(30.0f, [] { return busPosition().z > 453.0f; }, 20.0f));
  const Vec3 edge = main().RayHitPoint;
  ASSERT_TRUE(until([] { return logCount("reSpawnCount: 0") == 1; }, 5.0f));
  EXPECT_NEAR(object("Track/FailZone").transform().position().z, edge.z, 1e-3f);  // stayed behind
  ASSERT_TRUE(until([] { return busPosition().y > 0.0f; }, 1.0f));
  EXPECT_NEAR(busPosition().z, 0.0f, 0.5f);  // no checkpoint reached: back at the start
}

TEST_F(CheckpointTest, FallsAreIgnoredWhileAnOfferIsUp) {
  fallOffTheRoad(20.0f);  // the first fall of a level is respawned at once
  ASSERT_TRUE(until([] { return busPosition().y > 0.0f; }, 2.0f));
  seconds(16.0f);         // the offer comes only after 15 s of level time
  ASSERT_GE(TimeSystem::timeConsumed(), 15.0f);
  fallOffTheRoad(20.0f);
  ASSERT_TRUE(shown("Canvas/ReSpawnByVideoScreen"));
  ASSERT_TRUE(DataStorage::Level_Fail);
  ASSERT_EQ(logCount("reSpawnCount:"), 2);

  // While the offer is up the frozen bus no longer meets the zone; something else tagged as the
  // bus drops into it instead.
  const Vec3 frozen = busPosition();
  const Vec3 zone = object("Track/FailZone").transform().position();
  SceneObject* decoy = SceneObject::create("Decoy");
  decoy->setTag("Player");
  decoy->transform().setPosition(zone + Vec3(28.0f, 8.0f, 0.0f));  // beside the road
  decoy->addBehaviour<BoxCollider>();
  decoy->addBehaviour<Rigidbody>()->setMass(50.0f);
  ASSERT_TRUE(until([&] { return decoy->transform().position().y < zone.y - 2.0f; }, 4.0f));
  EXPECT_EQ(logCount("reSpawnCount:"), 2);
  EXPECT_TRUE(shown("Canvas/ReSpawnByVideoScreen"));
  EXPECT_FALSE(shown("Canvas/LevelFailScreen"));
  EXPECT_NEAR(glm::distance(busPosition(), frozen), 0.0f, 1e-4f);
}

// ---- finish line ------------------------------------------------------------------------------

class FinishTest : public CheckpointTest {
 protected:
  // Drives through the finish line and returns the game time at which it hid itself.
  double cross() {
    place(0.0f, 0.5f, 715.0f);
    EXPECT_TRUE(cruise(30.0f, [&] { return !object("Track/Finish").activeSelf(); }, 10.0f));
    const double at = Runtime::get().gameTime();
    hold();
    return at;
  }
  static double since(double t) { return Runtime::get().gameTime() - t; }
};

TEST_F(FinishTest, ActionsRunHalfWayAndTheLevelCompletesAtTheDelay) {
  const double crossed = cross();
  ASSERT_TRUE(until([this] { return shown("Track/Confetti"); }, 4.0f));
  EXPECT_NEAR(since(crossed), 3.0, 0.05);
  EXPECT_FALSE(DataStorage::level_complete);
  EXPECT_TRUE(TimeSystem::running());  // crossing the line does not stop the clock

  // No campaign picture is loaded: the promotion step completes the level at once.
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 4.0f));
  EXPECT_NEAR(since(crossed), 6.0, 0.05);
  EXPECT_FALSE(TimeSystem::running());
  EXPECT_EQ(DataStorage::Cash(), 300);
  ASSERT_TRUE(until([this] { return shown("Canvas/LevelCompleteScreen"); }, 2.0f));
  EXPECT_NEAR(since(crossed), 7.0, 0.05);
}

TEST_F(FinishTest, WithACampaignTheLevelCompletesWhenThePromotionCloses) {
  behaviour<XPromotion>("Promotion").isInitiliezed = true;  // its picture has loaded
  const double crossed = cross();
  ASSERT_TRUE(until([this] { return shown("Canvas/PromoPanel"); }, 7.0f));
  EXPECT_NEAR(since(crossed), 6.0, 0.05);
  EXPECT_FALSE(DataStorage::level_complete);
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 8.0f));
  EXPECT_NEAR(since(crossed), 13.0, 0.05);
  EXPECT_FALSE(shown("Canvas/PromoPanel"));
}

TEST_F(FinishTest, AFallAfterCompletionIsIgnored) {
  cross();
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 7.0f));
  fallOffTheRoad(730.0f);
  seconds(2.0f);
  EXPECT_EQ(logCount("reSpawnCount:"), 0);
  EXPECT_LT(busPosition().y, -10.0f);  // still falling: nobody put it back
}

// ---- general triggers ------------------------------------------------------------------------

class TriggerTest : public TrackTest {
 protected:
  // Drops an untagged box through a gate.
  void dropBoxThrough(float x, float z) {
    SceneObject* box = SceneObject::create("Dropped Box");
    box->transform().setPosition({x, 10.0f, z});
    box->addBehaviour<BoxCollider>();
    box->addBehaviour<Rigidbody>()->setMass(20.0f);
    ASSERT_TRUE(until([&] { return box->transform().position().y < 1.0f; }, 4.0f));
    seconds(0.5f);
  }
  bool driveThroughLeftLane(float fromZ, float toZ) {
    place(-10.0f, 0.5f, fromZ);
    return cruise(25.0f, [&] { return busPosition().z > toZ; }, 20.0f);
  }
};

TEST_F(TriggerTest, AOnceOnlyGateFiresForTheBusAndThenDisarms) {
  dropBoxThrough(-10.0f, 105.0f);
  EXPECT_FALSE(shown("Track/WreckGate/Lamp"));  // an untagged collider never fires it
  EXPECT_TRUE(behaviour<BoxCollider>("Track/WreckGate").enabled());

  ASSERT_TRUE(driveThroughLeftLane(90.0f, 112.0f));
  EXPECT_TRUE(shown("Track/WreckGate/Lamp"));
  EXPECT_FALSE(behaviour<BoxCollider>("Track/WreckGate").enabled());

  object("Track/WreckGate/Lamp").setActive(false);
  ASSERT_TRUE(driveThroughLeftLane(90.0f, 112.0f));
  EXPECT_FALSE(shown("Track/WreckGate/Lamp"));
}

TEST_F(TriggerTest, AKeptGateFiresOnEveryPassOfTheBus) {
  dropBoxThrough(-10.0f, 130.0f);
  EXPECT_FALSE(shown("Track/BlastGate/Lamp"));
  ASSERT_TRUE(driveThroughLeftLane(115.0f, 140.0f));
  EXPECT_TRUE(shown("Track/BlastGate/Lamp"));
  object("Track/BlastGate/Lamp").setActive(false);
  ASSERT_TRUE(driveThroughLeftLane(115.0f, 140.0f));
  EXPECT_TRUE(shown("Track/BlastGate/Lamp"));
  EXPECT_TRUE(behaviour<BoxCollider>("Track/BlastGate").enabled());
}

}  // namespace
}  // namespace bd::test
