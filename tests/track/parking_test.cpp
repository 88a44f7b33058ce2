// SPDX-License-Identifier: Apache-2.0
// The parking bays of the test track: heading 10° at (0, 680), heading 180° at (-14, 680).
#include "track_fixture.h"

#include "level/time_system.h"
#include "platform/store/settings_store.h"
#include "track/parking_controller.h"

namespace bd::test {
namespace {

// Parks the bus in the track's bays and follows the hold from the panel appearing, through the
// filling bar, to the completed level and its delayed screens. The first tests check the heading
// arithmetic alone; the others place the bus, let it settle and run frames. The panel shows while
// the bus stands lined up within 3 m of the bay, and 3 s of game time complete the level. The time
// spent settling in park() can already count towards that hold.
class ParkingTest : public TrackTest {
 protected:
  bool panelShown() { return shown("Canvas/ParkingUI"); }
  ParkingUI& panel() { return behaviour<ParkingUI>("Canvas/ParkingUI"); }
  float bar() { return behaviour<Image>("Canvas/ParkingUI/ParkingFill").fillAmount(); }
  // Puts the bus in a bay with a heading and lets it settle.
  void park(float x, float z, float yaw) {
    place(x, 0.5f, z, yaw);
    seconds(1.0f);
  }
  void parkInBay(float yaw = 10.0f) { park(0.0f, 680.0f, yaw); }
  // Game time, not wall time, so the measured delays depend on frames run and not on how fast the
  // test executes.
  static double since(double t) { return Runtime::get().gameTime() - t; }
  SceneObject* dropBox(const char* tag, float x, float z) {
    SceneObject* box = SceneObject::create("Dropped Box");
    box->setTag(tag);
    // Starts above the ground and falls into place, as a body that physics moves.
    box->transform().setPosition({x, 3.0f, z});
    box->addBehaviour<BoxCollider>()->size = Vec3(0.6f);
    box->addBehaviour<Rigidbody>()->setMass(20.0f);
    return box;
  }
};

TEST_F(ParkingTest, HeadingsAreBroughtIntoZeroTo360) {
  struct Case {
    float in, out;
  };
  // The result lies in [0, 360): full turns such as 360, 720 and -360 give 0, and -370 gives 350.
  for (const Case& c : {Case{0, 0}, Case{30, 30}, Case{-10, 350}, Case{370, 10}, Case{360, 0}, Case{720, 0},
                        Case{-360, 0}, Case{-370, 350}, Case{190, 190}, Case{359.5f, 359.5f}})
    EXPECT_FLOAT_EQ(ParkingController::GetRotation_0_360(c.in), c.out) << c.in;
}

TEST_F(ParkingTest, TheHeadingWindowIsStrictAndWrapsPastZero) {
  struct Case {
    float heading, bay;
    bool linedUp;
  };
  // A difference equal to the tolerance fails: 30 in a bay of 10 is exactly 20 off. 355 is only 15
  // off, counted through zero.
  for (const Case& c : {Case{355, 10, true}, Case{25, 10, true}, Case{0, 10, true}, Case{30, 10, false},
                        Case{350, 10, false}, Case{180, 10, false}, Case{160.5f, 180, true}, Case{160, 180, false},
                        Case{199.5f, 180, true}, Case{200, 180, false}, Case{180, 180, true}})
    EXPECT_EQ(ParkingController::linedUp(c.heading, c.bay, 20.0f), c.linedUp) << c.heading << " in a bay of " << c.bay;
}

TEST_F(ParkingTest, StandingLinedUpFillsTheBarOverThreeSecondsAndCompletesTheLevelOnce) {
  EXPECT_FALSE(panelShown());
  place(0.0f, 0.5f, 680.0f, 10.0f);
  ASSERT_TRUE(until([this] { return panelShown(); }, 2.0f));
  // Taken on the frame the panel appears, which is where the 3 s hold starts.
  const double from = Runtime::get().gameTime();
  EXPECT_EQ(panel().ParkingPointer.get(), &object("Track/ParkingBay"));
  // The finishing view is already handed over when the panel shows, before the level completes.
  EXPECT_EQ(main().CampPos.get(), &object("Track/ParkingBay/FinishView").transform());
  seconds(1.5f);
  EXPECT_NEAR(bar(), 0.5f, 0.02f);
  EXPECT_NEAR(panel().fillValue, 0.5f, 0.02f);
  EXPECT_FALSE(DataStorage::level_complete);

  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 3.0f));
  EXPECT_NEAR(since(from), 3.0, 0.05);
  EXPECT_FLOAT_EQ(bar(), 1.0f);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(shown("Track/ParkingBay"));
  EXPECT_FALSE(TimeSystem::running());
  EXPECT_EQ(DataStorage::Cash(), 300);
  EXPECT_EQ(DataStorage::Stars(0), 3);
  // The finishing camera takes over and glides to the bay's view.
  EXPECT_FALSE(VehicleCamera::find()->enabled());
  const Transform& view = object("Track/ParkingBay/FinishView").transform();
  // Measured at the moment of completion, to show later that the camera has covered more than half
  // the way.
  const float far = glm::distance(object("Main Camera").transform().position(), view.position());
  const double completed = Runtime::get().gameTime();
  ASSERT_TRUE(until([this] { return shown("Track/ParkedSign"); }, 3.0f));  // the bay's actions
  EXPECT_NEAR(since(completed), 2.0, 0.05);
  EXPECT_LT(glm::distance(object("Main Camera").transform().position(), view.position()), far * 0.5f);
  ASSERT_TRUE(until([this] { return shown("Canvas/LevelCompleteScreen"); }, 4.0f));
  EXPECT_NEAR(since(completed), 5.0, 0.05);

  // Runs on well past the last screen, so a second payout would show up in the cash.
  seconds(5.0f);
  EXPECT_EQ(DataStorage::Cash(), 300);  // paid once
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), 1);
}

TEST_F(ParkingTest, TheFinishLineAfterParkingDoesNothing) {
  parkInBay();
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 4.0f));
  place(0.0f, 0.5f, 720.0f);
  ASSERT_TRUE(cruise(30.0f, [] { return busPosition().z > 750.0f; }, 10.0f));
  hold();
  // Longer than the 5 s the completion sequence takes, so a late reaction to the finish line would
  // be seen too.
  seconds(7.0f);
  EXPECT_TRUE(object("Track/Finish").activeSelf());
  EXPECT_FALSE(shown("Track/Confetti"));
  EXPECT_EQ(DataStorage::Cash(), 300);
}

TEST_F(ParkingTest, MovingHidesThePanelAndTheHoldStartsAgain) {
  parkInBay();
  ASSERT_TRUE(panelShown());
  seconds(1.5f);
  // Makes sure there is progress to lose; otherwise the check for an empty bar below would prove
  // nothing.
  ASSERT_GT(panel().fillValue, 0.4f);
  ASSERT_TRUE(until([] {
    drive(0.4f);
    return speed() > 3.0f;
  }, 3.0f));
  EXPECT_FALSE(panelShown());
  // Brakes, then holds; the panel comes back once the bus stands again.
  ASSERT_TRUE(until([this] {
    // Braking at rest would put the bus into reverse, so the handbrake takes over below 1 km/h.
    if (speed() > 1.0f) {
      drive(0.0f, 1.0f);
    } else {
      hold();
    }
    return panelShown();
  }, 5.0f));
  hold();
  const double back = Runtime::get().gameTime();
  EXPECT_LT(panel().fillValue, 0.01f);
  EXPECT_LT(bar(), 0.01f);
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 4.0f));
  EXPECT_NEAR(since(back), 3.0, 0.05);  // 3 s of holding since it came back
}

TEST_F(ParkingTest, OnlyHeadingsInsideTheWindowLineUp) {
  struct Case {
    float x, yaw;
    bool shown;
  };
  // Bay of 10° (window 350°..30°) and bay of 180° (window 160°..200°).
  for (const Case& c : {Case{0, 355, true}, Case{0, 25, true}, Case{0, 35, false}, Case{0, 345, false},
                        Case{-14, 161, true}, Case{-14, 199, true}, Case{-14, 159, false}, Case{-14, 201, false}}) {
    // Each case gets a fresh world, so no panel or progress carries over from the one before. The
    // framework's own SetUp is undone by the first pass, and its TearDown cleans up after the
    // last.
    TrackTest::TearDown();
    SetUp();
    park(c.x, 680.0f, c.yaw);
    // With the second in park() this makes 1.5 s, enough for the panel to appear but short of the
    // 3 s that would complete the level and hide it.
    seconds(0.5f);
    EXPECT_EQ(panelShown(), c.shown) << "heading " << c.yaw << " in the bay at x " << c.x;
  }
}

TEST_F(ParkingTest, ThreeMetresFromTheCentreCountsAndThreePointZeroOneDoesNot) {
  parkInBay();
  ASSERT_TRUE(stop());
  // The bus stands; the bay is moved along z so that the distance is exactly as wanted.
  const Vec3 p = busPosition();
  Transform& bay = object("Track/ParkingBay").transform();
  // Going out, in, out and in again checks that the panel hides as well as appears.
  for (float d : {3.01f, 3.0f, 3.01f, 2.5f}) {
    // Sharing x and y with the bus leaves d as the whole distance.
    bay.setPosition({p.x, p.y, p.z - d});
    if (d == 3.0f) {
      // Exact equality can hold because subtracting 3 from a z near 680 loses nothing in a float;
      // 3.01 is rounded, hence the tolerance below.
      ASSERT_EQ(glm::distance(bay.position(), busPosition()), 3.0f);  // exactly on the limit
    }
    ASSERT_NEAR(glm::distance(bay.position(), busPosition()), d, 1e-4f);
    seconds(0.5f);
    EXPECT_EQ(panelShown(), !(d > 3.0f)) << d << " m";
  }
}

TEST_F(ParkingTest, TheBarDoesNotFillWhilePaused) {
  parkInBay();
  seconds(1.0f);
  const float fill = panel().fillValue;
  ASSERT_GT(fill, 0.2f);
  Time::setTimeScale(0.0f);
  // Frames still run at time scale 0; at normal speed these 180 would be 3 s, enough to fill the
  // bar.
  frames(180);
  EXPECT_EQ(panel().fillValue, fill);
  EXPECT_EQ(bar(), fill);
  EXPECT_TRUE(panelShown());
  Time::setTimeScale(1.0f);
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 3.0f));
}

TEST_F(ParkingTest, AnUntaggedBodyInTheBayIsIgnored) {
  parkInBay();
  dropBox("Untagged", 2.0f, 684.0f);
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 4.0f));
}

TEST_F(ParkingTest, ABodyWithAnotherTagInTheBayKeepsThePanelFromFilling) {
  parkInBay();
  dropBox("Board", 2.0f, 684.0f);
  // Longer than the 3 s hold, so the level would have completed if the box had been ignored.
  seconds(5.0f);
  EXPECT_FALSE(DataStorage::level_complete);
  EXPECT_LT(panel().fillValue, 0.1f);
}

}  // namespace
}  // namespace bd::test
