// SPDX-License-Identifier: Apache-2.0
// The parking assist and the jump arc preview on the real levels: the top view near a bay, with
// the bus where it stands to the bay and the ring counting the hold; the arc of a ramp ahead
// while the bus is fast enough to fly it.
#include "features_fixture.h"

#include "platform/path/parabolic_path.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "platform/render/frames_shown.h"
#include "track/jump_control.h"
#include "track/parking_controller.h"

#include <cmath>

namespace bd::test {
namespace {

constexpr const char* kInset = "Canvas/GamePlayScreen/ParkingAssist/Inset";

class ParkingAssistTest : public FeatureTest {
 public:
  // Level 7 ends in a parking bay.
  void atTheBay() {
    loadLevel(7);
    start();
    bay = findObjectOfType<ParkingController>();
    ASSERT_NE(bay, nullptr);
  }
  // Puts the bus at a place in the bay's frame (metres right, metres ahead) turned `turn` degrees
  // from the bay's heading, and runs a frame.
  void putBus(float right, float ahead, float turn) {
    const float yaw = bay->transform().eulerAngles().y;
    const Vec3 at = bay->transform().position() + quatFromEuler({0, yaw, 0}) * Vec3(right, 0, ahead);
    main().Player->getBehaviour<VehicleController>()->place(at + Vec3(0, 0.5f, 0), yaw + turn);
    frames(1);
  }
  ParkingAssist& assist() { return behaviour<ParkingAssist>("Canvas/GamePlayScreen/ParkingAssist"); }
  UiBox boxOf(const char* child) { return uiBoxOf(object(std::string(kInset) + "/" + child)); }
  float rollOf(const char* child) { return object(std::string(kInset) + "/" + child).transform().localEulerAngles().z; }
  ParkingController* bay = nullptr;
};

TEST_F(ParkingAssistTest, ShowsNearTheBayOnlyAndWhileTheLevelRuns) {
  atTheBay();
  EXPECT_FALSE(shown(kInset)) << "at the level's start, far from the bay";
  putBus(0, -20, 0);
  EXPECT_TRUE(shown(kInset));
  putBus(0, -60, 0);
  EXPECT_FALSE(shown(kInset));
  putBus(0, -20, 0);
  main().PauseButton();
  frames(1);
  EXPECT_FALSE(shown(kInset)) << "the driving screen is away";
}

TEST_F(ParkingAssistTest, TheBusStandsInTheViewAsItStandsToTheBay) {
  atTheBay();
  putBus(0, -12, 0);  // behind the bay, heading in
  const UiBox view = uiBoxOf(object(kInset));
  const Vec2 centre = view.center();
  const UiBox bayArea = boxOf("BayArea");
  EXPECT_NEAR(bayArea.center().x, centre.x, 0.5f);
  EXPECT_NEAR(bayArea.center().y, centre.y, 0.5f);
  EXPECT_GT(bayArea.h, bayArea.w) << "the bay points up";
  UiBox bus = boxOf("BusBody");
  EXPECT_NEAR(bus.center().x, centre.x, 1.0f);
  EXPECT_GT(bus.center().y, centre.y + 20) << "behind the bay is below it";
  EXPECT_NEAR(std::remainder(rollOf("BusBody"), 360.0f), 0.0f, 0.5f);
  EXPECT_LT(boxOf("BusNose").center().y, bus.center().y) << "its nose points into the bay";

  // Turned across the bay's right edge the bus reaches through the barrier over the ground beside
  // the road, where the catch sheet would take it for a bus that left the road.
  object("Levels/Level 7/City Props/Catch").setActive(false);
  putBus(6, 0, 90);  // beside the bay on its right, turned across it
  bus = boxOf("BusBody");
  EXPECT_GT(bus.center().x, centre.x + 10);
  EXPECT_NEAR(bus.center().y, centre.y, 1.0f);
  EXPECT_NEAR(std::remainder(rollOf("BusBody"), 360.0f), -90.0f, 0.5f) << "turned a quarter clockwise on screen";
  EXPECT_GT(boxOf("BusNose").center().x, bus.center().x) << "nose to the right";

  // Far off, the view widens to keep the bus in it.
  putBus(-25, -25, 0);
  bus = boxOf("BusBody");
  EXPECT_GE(bus.x, view.x);
  EXPECT_LE(bus.y + bus.h, view.y + view.h);
}

TEST_F(ParkingAssistTest, TheOutlineTurnsGoodWhenTheBusIsLinedUpNearTheCentre) {
  atTheBay();
  const Color good = assist().goodColor;
  putBus(0, -12, 0);
  EXPECT_FALSE(assist().linedUp());
  EXPECT_NE(behaviour<Image>(std::string(kInset) + "/BayLineL").color, good);
  putBus(0.5f, 1.0f, 10);
  EXPECT_TRUE(assist().linedUp());
  EXPECT_EQ(behaviour<Image>(std::string(kInset) + "/BayLineL").color, good);
  putBus(0, 0, 25);  // outside the 20° window
  EXPECT_FALSE(assist().linedUp());
}

TEST_F(ParkingAssistTest, TheRingFillsWithTheHold) {
  atTheBay();
  putBus(0, 0, 0);
  drive(1, 1);  // gas and brake together: standing
  seconds(1.0f);
  ASSERT_TRUE(shown("Canvas/ParkingUI")) << "standing lined up in the bay";
  seconds(1.5f);
  const float hold = behaviour<ParkingUI>("Canvas/ParkingUI").fillValue;
  Image& ring = behaviour<Image>(std::string(kInset) + "/Ring");
  EXPECT_TRUE(shown(std::string(kInset) + "/Ring"));
  EXPECT_NEAR(ring.fillAmount(), hold, 1.0f / 150.0f);
  EXPECT_GT(hold, 0.4f);
  EXPECT_EQ(ring.sprite, ParkingAssist::ringSprite()) << "drawn as a ring, not a square";
  // The sprite is a ring: clear in the middle and at the corners, solid on the band.
  const auto& px = ring.sprite->rgba;
  const int n = ring.sprite->width;
  auto alpha = [&](int x, int y) { return px[static_cast<std::size_t>((y * n + x) * 4 + 3)]; };
  EXPECT_EQ(alpha(n / 2, n / 2), 0);
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(n / 2, n / 32), 255);
  release();
  putBus(0, -12, 0);
  frames(2);
  EXPECT_FALSE(shown(std::string(kInset) + "/Ring")) << "moving off stops the hold";
}

TEST_F(ParkingAssistTest, TheSettingTurnsItOff) {
  store().setInt("ParkingAssist", 0);
  atTheBay();
  putBus(0, -12, 0);
  EXPECT_FALSE(shown(kInset));
}

class ArcPreviewTest : public FeatureTest {
 public:
  // As in a window: the marks are worked out only where they can be seen.
  void SetUp() override {
    FeatureTest::SetUp();
    setFramesShown(true);
  }
  void TearDown() override {
    setFramesShown(false);
    FeatureTest::TearDown();
  }
  // Level 5's first ramp, with the bus on the road before it running at `kmh`.
  void beforeTheRamp(float metresBefore, float kmh, float yaw = 0) {
    loadLevel(5);
    start();
    ramp = findObjectOfType<JumpControl>();
    ASSERT_NE(ramp, nullptr);
    const Vec3 takeOff = ramp->Parabola->pointPositions().front();
    VehicleController* v = main().Player->getBehaviour<VehicleController>();
    v->place({takeOff.x, takeOff.y - 3.1f, takeOff.z - metresBefore}, yaw);  // on the road
    // Under way at that speed along the bus's nose.
    v->rigidbody()->setVelocity(forwardOf(quatFromEuler({0, yaw, 0})) * (kmh / 3.6f));
    drive(1);
    frames(1);
  }
  ArcPreview& preview() { return behaviour<ArcPreview>("Canvas/DrivingExtras"); }
  JumpControl* ramp = nullptr;
};

TEST_F(ArcPreviewTest, AFastBusHeadingForARampSeesTheArcItWillFly) {
  beforeTheRamp(40, 70);
  ASSERT_GE(main().Player->getBehaviour<VehicleController>()->speed(), ramp->minSpeed);
  ASSERT_TRUE(preview().shown());
  EXPECT_EQ(preview().ramp(), ramp);
  const auto points = ramp->Parabola->pointPositions();
  const path::ParabolicPath arc(points, ramp->Parabola->speed);
  SceneObject& marks = object("ArcPreview");
  const auto& children = marks.children();
  ASSERT_GE(children.size(), 3u);
  EXPECT_LT(glm::distance(children.front()->transform().position(), points.front()), 0.01f) << "from the take-off";
  const Vec3 landing = object("ArcPreview/Landing").transform().position();
  EXPECT_NEAR(landing.x, points.back().x, 0.01f);
  EXPECT_NEAR(landing.z, points.back().z, 0.01f);
  // Every mark lies on the arc, in flight order.
  float lastZ = -1e9f;
  for (const auto& c : children) {
    if (c->name() == "Landing") continue;
    const Vec3 p = c->transform().position();
    EXPECT_GT(p.z, lastZ - 1e-3f);
    lastZ = p.z;
    float nearest = 1e9f;
    for (float t = 0; t <= arc.duration(); t += arc.duration() / 400) nearest = std::min(nearest, glm::distance(arc.position(t), p));
    EXPECT_LT(nearest, 0.2f);
  }
}

TEST_F(ArcPreviewTest, NothingShowsTooSlowAwayFromTheRampOrHeadingElsewhere) {
  beforeTheRamp(40, 20);
  EXPECT_FALSE(preview().shown()) << "below the ramp's least speed";
  beforeTheRamp(200, 70);
  EXPECT_FALSE(preview().shown()) << "too far off";
  beforeTheRamp(40, 70, 180);
  EXPECT_FALSE(preview().shown()) << "driving away from it";
  store().setInt("JumpArcPreview", 0);
  beforeTheRamp(40, 70);
  EXPECT_FALSE(preview().shown()) << "the setting off";
}

TEST_F(ArcPreviewTest, TheArcGoesWhenTheBusTakesOff) {
  // Driven up to speed on the road before the ramp, as a player would.
  beforeTheRamp(64, 0);
  bool flew = false, seen = false;
  for (int i = 0; i < 600 && !flew; ++i) {
    frames(1);
    seen = seen || preview().shown();
    flew = ramp->Parabola->flying();
  }
  ASSERT_TRUE(flew) << "the bus took off";
  EXPECT_TRUE(seen) << "the arc showed on the way";
  EXPECT_FALSE(preview().shown());
}

}  // namespace
}  // namespace bd::test
