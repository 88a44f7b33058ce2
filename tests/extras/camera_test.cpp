// SPDX-License-Identifier: Apache-2.0
// The camera rig and the view switching: views cycling through the bus's anchors, the passenger
// glance, the follow view's heading, the orbit's limits and input, the mode keys, keeping clear of
// walls and the ground in every view, and handing the picture over to the main camera for the
// level's set pieces.
#include "extras_fixture.h"

#include "level/camera_control.h"
#include "level/vehicle_camera_controller.h"
#include "platform/core/scene_object.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/frames_shown.h"
#include "platform/render/model/render_model.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <cmath>

namespace bd::test {
namespace {

using Mode = VehicleCameraController::Mode;

// A bus (a kinematic box 11 m long, its origin on the road) on a large ground plate, with
// `anchors` camera anchors after its follow target, and the rig driven by CameraControl.
std::string busScene(int anchors, const std::string& extra = "", bool ground = true) {
  // The target is child 0, so anchor i is also the bus's child number i, which is what the index
  // checks in the tests rely on.
  std::string children = R"({"name": "Target"})";
  for (int i = 1; i <= anchors; ++i) {
    const std::string name = i == 6 ? "Passenger" : "Anchor" + std::to_string(i);
    // Anchors stand 12 m behind the bus and 4 m up, each a metre further to the side: anchor 2 is
    // at 2, 4, -12. The sixth is the passenger seat, which lies inside the bus's own box (x from
    // -1.25 to 1.25, y from 0 to 2.6, z from -5.5 to 5.5).
    const std::string pos = i == 6 ? "[0.5, 1.8, 3]" : "[" + std::to_string(i) + ", 4, -12]";
    children += R"(, {"name": ")" + name + R"(", "position": )" + pos + R"(, "rotation": [10, 0, 0]})";
  }
  std::string s = R"({"objects": [)";
  // The plate is 1 m thick with its centre at -0.5, so the road surface is at y = 0. Tests that
  // send the camera below the bus leave it out.
  if (ground)
    s += R"({"name": "Ground", "position": [0, -0.5, 0],
              "behaviours": [{"type": "BoxCollider", "fields": {"size": [600, 1, 600]}}]},)";
  // The bus is kinematic, so it stays where driveBus puts it. The rig starts switched off, because
  // turning it on is the control's job and one of the tests watches that happen.
  s += R"({"name": "Bus", "tag": "Player",
       "behaviours": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                      {"type": "BoxCollider", "fields": {"size": [2.5, 2.6, 11], "center": [0, 1.3, 0]}}],
       "children": [)" + children + R"(]},
      {"name": "Rig", "behaviours": [
        {"type": "VehicleCameraController", "enabled": false},
        {"type": "CameraControl", "fields": {"camera_view": "Rig", "player_view_angle": "Bus"}}]})";
  // The extra text is appended to the list of root objects as it stands, so it has to be one or
  // more JSON objects with commas between them and none in front.
  if (!extra.empty()) s += "," + extra;
  return s + "]}";
}

class CameraTest : public ExtrasTest {
 public:
  static VehicleCameraController& rig() { return behaviour<VehicleCameraController>("Rig"); }
  static CameraControl& control() { return behaviour<CameraControl>("Rig"); }
  static Transform& cam() { return object("Rig").transform(); }
  static Transform& bus() { return object("Bus").transform(); }
  static std::string targetName() { return rig().target ? rig().target->object()->name() : "<none>"; }
  // Moves the bus by `velocity` (m/s) every frame for `s` seconds, its nose at `yaw`.
  static void driveBus(Vec3 velocity, float yaw, float s) {
    const int n = static_cast<int>(std::lround(s * 60));
    for (int i = 0; i < n; ++i) {
      bus().setPositionAndRotation(bus().position() + velocity / 60.0f, quatFromEuler({0, yaw, 0}));
      frames(1);
    }
  }
  static float camYaw() { return eulerFromQuat(cam().rotation()).y; }
  // Loads the scene and runs the frames until the rig runs its views.
  static void start(const std::string& scene) {
    load(scene);
    frames(2);
  }
  // As in a window: the clearance keeps a camera out of walls only where its picture is seen.
  void SetUp() override {
    ExtrasTest::SetUp();
    setFramesShown(true);
  }
  void TearDown() override {
    setFramesShown(false);
    ExtrasTest::TearDown();
  }
};

TEST_F(CameraTest, TheRigStartsOnTheFollowViewAMomentAfterTheControl) {
  // The one frame inside load starts the control but leaves the rig off. The delay of 0.005 s is
  // shorter than a frame of 1/60 s, so the very next frame switches it on.
  load(busScene(2));
  EXPECT_FALSE(rig().enabled());
  frames(1);
  EXPECT_TRUE(rig().enabled()) << "switched on 0.005 s after the start";
  EXPECT_EQ(rig().mode, Mode::SmoothFollow);
  EXPECT_EQ(targetName(), "Target");
  EXPECT_EQ(rig().m_transform.get(), &cam());
  EXPECT_NEAR(rig().m_smoothTargetAngle, 0.0f, 1e-3f) << "the follow starts from the target's heading";
  EXPECT_FLOAT_EQ(rig().m_orbitDistance, 10.0f);
}

TEST_F(CameraTest, ViewsCycleFromTheFollowViewThroughEveryAnchorAndBack) {
  start(busScene(2));  // three children: the target and two anchors
  struct Step {
    int index;
    Mode mode;
    const char* target;
  };
  // With two anchors the index runs 1, 2 and wraps to 0, the follow view. The fourth step shows
  // that the cycle goes on as before after the wrap.
  const Step steps[] = {{1, Mode::Fixed, "Anchor1"}, {2, Mode::Fixed, "Anchor2"}, {0, Mode::SmoothFollow, "Target"},
                        {1, Mode::Fixed, "Anchor1"}};
  for (const Step& s : steps) {
    control().ChangeView();
    frames(1);
    EXPECT_EQ(control().index, s.index);
    EXPECT_EQ(rig().mode, s.mode) << s.target;
    EXPECT_EQ(targetName(), s.target);
    if (s.mode == Mode::Fixed) {
      const Transform& anchor = object(std::string("Bus/") + s.target).transform();
      EXPECT_LT(glm::distance(cam().position(), anchor.position()), 1e-3f) << "sits on the anchor";
      // A dot product of 0.9999 between the two directions allows less than one degree between
      // them.
      EXPECT_GT(glm::dot(cam().forward(), anchor.forward()), 0.9999f) << "looks where the anchor looks";
    }
  }
}

TEST_F(CameraTest, APassengerGlanceReturnsToTheChosenViewAfterItsReset) {
  // The glance is tried from the follow view and from a fixed anchor, as it has to bring back the
  // index, the target and the mode of either.
  for (int startIndex : {0, 2}) {
    SCOPED_TRACE(startIndex);
    start(busScene(6));  // seven children: the passenger seat is child 6
    for (int i = 0; i < startIndex; ++i) control().ChangeView();
    const Mode mode = rig().mode;
    const std::string before = targetName();
    control().PickPassengerView();
    // ResetCamera does not end the glance at once, it starts the wait for its end. One frame and
    // 1.4 s later (85 frames) the passengers are still in view, and 9 frames after that the old
    // view is back, so the return falls between about 1.42 s and 1.57 s.
    control().ResetCamera();
    frames(1);
    EXPECT_EQ(targetName(), "Passenger");
    EXPECT_EQ(rig().mode, mode) << "the glance keeps the rig's mode";
    EXPECT_EQ(rig().view_change, 1);
    seconds(1.4f);
    EXPECT_EQ(targetName(), "Passenger") << "still looking at the passengers";
    seconds(0.15f);
    EXPECT_EQ(targetName(), before);
    EXPECT_EQ(control().index, startIndex);
    EXPECT_EQ(rig().mode, mode);
  }
}

TEST_F(CameraTest, ABusWithoutAPassengerSeatKeepsItsView) {
  // Two anchors make three children, so there is no child 6 to look from. The request then has to
  // leave both the target and view_change as they were.
  start(busScene(2));
  control().ChangeView();
  control().PickPassengerView();
  frames(1);
  EXPECT_EQ(targetName(), "Anchor1");
  EXPECT_EQ(rig().view_change, 0);
}

TEST_F(CameraTest, TheFollowViewTurnsBehindTheWayTheBusGoesAndHoldsWhileItStands) {
  struct Case {
    bool followVelocity;
    float yawWhileDriving;  // the bus drives along +z with its nose to +x (a skid)
  };
  // The same skid is driven twice. Following the velocity, the camera ends up facing along +z at
  // yaw 0; following the nose, it faces +x at yaw 90.
  for (const Case c : {Case{true, 0.0f}, Case{false, 90.0f}}) {
    SCOPED_TRACE(c.followVelocity);
    start(busScene(2));
    rig().smoothFollowSettings.followVelocity = c.followVelocity;
    // Four seconds give the smoothed follow time to settle before its angle and distance are
    // measured.
    driveBus({0, 0, 12}, 90.0f, 4.0f);
    EXPECT_NEAR(deltaAngle(camYaw(), c.yawWhileDriving), 0.0f, 3.0f);
    const Vec3 behind = bus().position() - cam().position();
    EXPECT_NEAR(std::hypot(behind.x, behind.z), 10.0f, 0.3f) << "the follow distance on the ground";
    EXPECT_NEAR(cam().position().y - bus().position().y, 5.0f, 0.3f) << "the follow height";
    // What follows is about holding a heading taken from travel, so the case that follows the nose
    // ends here.
    if (!c.followVelocity) continue;
    // Standing still (turning on the spot) keeps the heading of the drive.
    driveBus({0, 0, 0}, 150.0f, 3.0f);
    EXPECT_NEAR(deltaAngle(camYaw(), 0.0f), 0.0f, 3.0f);
    // A crawl under 1 m/s does not count as travel either.
    driveBus({0.8f, 0, 0}, 150.0f, 3.0f);
    // The bus creeps along +x, so a camera that took this for travel would swing towards yaw 90
    // instead of staying at 0.
    EXPECT_NEAR(deltaAngle(camYaw(), 0.0f), 0.0f, 3.0f);
  }
}

TEST_F(CameraTest, TheOrbitStaysWithinItsPitchAndDistance) {
  struct Case {
    float mouseY, wheel;
    float pitch, distance;  // where they end
  };
  const Case cases[] = {
      {-100.0f, 0.0f, 80.0f, 10.0f},  // the mouse far up: the camera stops above the bus
      {100.0f, 0.0f, -20.0f, 10.0f},  // far down: stops 20 degrees under its level
      {0.0f, 100.0f, 0.0f, 5.0f},     // wheel far in
      {0.0f, -100.0f, 0.0f, 50.0f},   // wheel far out
  };
  for (const Case& c : cases) {
    // One number names the case: the wheel is multiplied by 1000 so that it can't be confused with
    // the mouse, giving -100, 100, 100000 and -100000.
    SCOPED_TRACE(c.mouseY + c.wheel * 1000);
    // No ground here: the camera has to reach 20 degrees below the target without being lifted
    // clear of a road.
    start(busScene(2, "", false));
    rig().mode = Mode::MouseOrbit;
    // Starting level makes the wheel cases end at pitch 0, so a wheel that also tilted the camera
    // would show.
    rig().m_orbitY = 0;
    InputFrame f;
    f.mouseY = c.mouseY;
    f.wheel = c.wheel;
    for (int i = 0; i < 5; ++i) frameWith(f);
    EXPECT_FLOAT_EQ(rig().m_orbitY, c.pitch);
    EXPECT_FLOAT_EQ(rig().orbitSettings.distance, c.distance);
    // The pitch and distance settings are at their limits already. The camera itself gets 3 s
    // without input to arrive there before its real position is measured.
    seconds(3.0f);
    const Vec3 target = object("Bus/Target").transform().position();
    EXPECT_NEAR(glm::distance(cam().position(), target), c.distance, 0.05f);
    const Vec3 toCam = glm::normalize(cam().position() - target);
    // The height of a unit vector is the sine of its angle over the horizontal: at pitch 80 and 10
    // m the camera is about 9.85 m above the target.
    EXPECT_NEAR(std::asin(toCam.y) * kRadToDeg, c.pitch, 0.5f) << "the camera's height angle over the bus";
  }
}

TEST_F(CameraTest, TheOrbitTurnsUnderTheMouseAFingerOffTheControlsAndTheRightStick) {
  // The pedal's position counts from the middle of a 1280x720 screen, so its centre is at 640 +
  // 500, 360 + 250 = 1140, 610, just where the finger on the pedal goes down below.
  start(busScene(2, R"({"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
      {"name": "Pedal", "behaviours": [{"type": "UiRect", "fields": {"anchoredPosition": [500, 250], "sizeDelta": [200, 200]}},
                                       {"type": "Image"}, {"type": "Button"}]}]})",
                   false));
  rig().mode = Mode::MouseOrbit;
  frames(1);
  struct Case {
    const char* what;
    std::function<void()> input;
    float yawTurned;  // degrees, right positive
  };
  const Case cases[] = {
      {"the mouse", [] {
         InputFrame f;
         // Ten degrees for 20 pixels is half a degree a pixel, the same rate as the finger's 50
         // degrees for 100 pixels.
         f.mouseX = 2.0f;  // 20 pixels
         frameWith(f);
       }, 10.0f},
      {"a finger dragged 100 px right across the view", [] {
         InputFrame f;
         f.pointers.push_back({1, {300, 300}, {300, 300}, true, true, false});
         frameWith(f);
         // A drag needs two frames: the first puts the finger down, the second moves it while the
         // place where it went down stays 300, 300.
         f.pointers[0] = {1, {400, 300}, {300, 300}, true, false, false};
         frameWith(f);
       }, 50.0f},
      {"a finger on the pedal", [] {
         InputFrame f;
         f.pointers.push_back({1, {1140, 610}, {1140, 610}, true, true, false});
         frameWith(f);
         // This finger moves 100 pixels as well, but it went down on a button, so the drag belongs
         // to the pedal and must not turn the view.
         f.pointers[0] = {1, {1040, 610}, {1140, 610}, true, false, false};
         frameWith(f);
       }, 0.0f},
      {"the right stick held right for half a second", [] {
         InputFrame f;
         f.pad.connected = true;
         f.pad.rightStick = {1, 0};
         // Thirty frames are half a second, so a stick held fully over turns the view 2 degrees a
         // frame, or 120 degrees a second.
         for (int i = 0; i < 30; ++i) frameWith(f);
       }, 60.0f},
  };
  for (const Case& c : cases) {
    // The cases run on one scene and the yaw carries over from one to the next, so each is judged
    // by its change and not by its final value.
    const float before = rig().m_orbitX;
    c.input();
    EXPECT_NEAR(rig().m_orbitX - before, c.yawTurned, 0.01f) << c.what;
  }
}

TEST_F(CameraTest, ModeRequestsAndTheModeKey) {
  start(busScene(2));
  struct Change {
    int request;
    Mode from, to;
  };
  // Request 0 selects the fixed view and 1 the follow view. Other numbers, here 2 and -1, leave
  // the mode alone.
  for (const Change c : {Change{0, Mode::SmoothFollow, Mode::Fixed}, Change{1, Mode::Fixed, Mode::SmoothFollow},
                         Change{2, Mode::Fixed, Mode::Fixed}, Change{-1, Mode::MouseOrbit, Mode::MouseOrbit}}) {
    rig().mode = c.from;
    rig().CameraModeChange(c.request);
    EXPECT_EQ(rig().mode, c.to) << c.request;
  }
  rig().mode = Mode::Fixed;
  // From the fixed view the C key goes to follow, then to orbit, then back to fixed, one step for
  // each press.
  for (Mode next : {Mode::SmoothFollow, Mode::MouseOrbit, Mode::Fixed}) {
    frameWith(keyDown(Key::C));
    EXPECT_EQ(rig().mode, next);
    EXPECT_EQ(rig().m_prevMode, next) << "a change of mode restarts the follow smoothing";
  }
  rig().ViewChange(7);
  EXPECT_EQ(rig().view_change, 7);
  EXPECT_EQ(rig().mode, Mode::Fixed) << "the request number is only stored";
  rig().ResetValues();
  // ResetValues sets a distance of 20 m, twice the 10 m the camera keeps behind the bus in the
  // follow test, so it is no way back to the starting view.
  EXPECT_FLOAT_EQ(rig().smoothFollowSettings.distance, 20.0f);
  EXPECT_FLOAT_EQ(rig().smoothFollowSettings.height, 5.0f);
}

// One clearance scenario: setUp runs after the scene has started and picks the view. The bounds
// default to -1e9 and the distance to 0, so a case that leaves them out isn't checked for them.
struct ClearCase {
  const char* what;
  int anchors;
  std::function<void(CameraTest&)> setUp;
  float minY = -1e9f, minZ = -1e9f;  // where the camera must stay
  bool onAnchor = false;             // stays exactly on the anchor it views
  float keepsDistance = 0;           // from the bus's follow target, when the view keeps it
};

// GoogleTest finds this by the argument's type and prints the case's description in place of its
// raw bytes.
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.what; }

class CameraClearanceTest : public CameraTest, public ::testing::WithParamInterface<ClearCase> {
 protected:
  // Nothing solid but the bus within the near plane's reach, and a clear line from inside the bus.
  static ::testing::AssertionResult standsClear(const Vec3& camera) {
    Rigidbody* self = object("Bus").getBehaviour<Rigidbody>();
    // The sphere reaches 0.3 m around the camera. The bus is skipped, since the passenger view
    // sits inside its collider.
    for (Collider* c : PhysicsSystem::get().overlapSphere(camera, 0.3f, LayerMask::everything(), false))
      if (&c->object() != &object("Bus")) return ::testing::AssertionFailure() << "inside " << c->object().name();
    const Vec3 pivot = object("Bus").transform().position() + Vec3(0, 1.5f, 0);
    const Vec3 to = camera - pivot;
    // The ray starts 1.5 m up inside the bus's box, so the bus's own body is passed as the one to
    // ignore. Its length ends at the camera, so whatever lies beyond doesn't count.
    if (auto hit = PhysicsSystem::get().raycast(pivot, to, glm::length(to), LayerMask::everything(), false, self->body()))
      return ::testing::AssertionFailure() << hit->collider->object().name() << " stands between the bus and the camera";
    return ::testing::AssertionSuccess();
  }
};

// A wall across the road 8 m behind the bus's centre (its face at z = -8).
constexpr const char* kWallBehind = R"({"name": "Wall", "position": [0, 5, -8.5],
    "behaviours": [{"type": "BoxCollider", "fields": {"size": [40, 10, 1]}}]})";

TEST_P(CameraClearanceTest, TheCameraNeverEndsUpInAWallOrUnderTheGround) {
  const ClearCase& c = GetParam();
  // The wall is there in every case, also in those whose view should not be disturbed by it.
  start(busScene(c.anchors, kWallBehind));
  c.setUp(*this);
  seconds(4.0f);
  const Vec3 at = cam().position();
  EXPECT_TRUE(standsClear(at)) << at.x << ", " << at.y << ", " << at.z;
  EXPECT_GE(at.y, c.minY);
  EXPECT_GE(at.z, c.minZ);
  if (c.onAnchor) {
    EXPECT_LT(glm::distance(at, rig().target->position()), 1e-3f) << "the bus's own body is no obstacle";
  }
  if (c.keepsDistance > 0) {
    const Vec3 target = rig().target->position();
    // Pulling the camera in towards the bus would also clear the ground, so the distance is
    // checked too: an orbit of 20 m has to end between 18.5 m and 21.5 m.
    EXPECT_NEAR(glm::distance(at, target), c.keepsDistance, 1.5f) << "rises over the ground rather than up against the bus";
    EXPECT_GT(glm::dot(cam().forward(), glm::normalize(target - at)), 0.999f) << "and looks at the bus from there";
  }
}

// The bounds leave the 0.3 m of the clearance sphere: y at least 0.3 over the road and z at least
// -7.7, in front of the wall's face at -8. Left alone, the follow view would stand at z = -10 and
// the first anchor at z = -12, both past that face.
INSTANTIATE_TEST_SUITE_P(
    EveryView, CameraClearanceTest,
    ::testing::Values(
        ClearCase{"the follow view backed up against a wall", 2, [](CameraTest&) {}, 0.3f, -8.0f + 0.3f},
        ClearCase{"the orbit swung under the road", 2,
                  [](CameraTest&) {
                    CameraTest::rig().mode = Mode::MouseOrbit;
                    CameraTest::rig().m_orbitX = 90;  // beside the bus, clear of the wall
                    // At 20 degrees down and 20 m out the camera would be about 6.8 m below the
                    // target, so only rising brings it over the road.
                    CameraTest::rig().m_orbitY = -20;
                    CameraTest::rig().orbitSettings.distance = 20;
                  },
                  0.3f, -1e9f, false, 20.0f},
        ClearCase{"the orbit pulled back through the wall", 2,
                  [](CameraTest&) {
                    CameraTest::rig().mode = Mode::MouseOrbit;
                    CameraTest::rig().m_orbitX = 0;
                    CameraTest::rig().m_orbitY = 10;
                    // At pitch 10 and 30 m the line from the bus passes z = -8 only about 1.4 m
                    // up, well under the wall's top at 10 m, so the wall really is in the way.
                    CameraTest::rig().orbitSettings.distance = 30;
                  },
                  0.3f, -8.0f + 0.3f},
        ClearCase{"a fixed anchor behind the wall", 2, [](CameraTest&) { CameraTest::control().ChangeView(); }, 0.3f,
                  -8.0f + 0.3f},
        ClearCase{"the passenger seat inside the bus", 6,
                  [](CameraTest&) {
                    // Leaving the follow view first matters, because the glance keeps the rig's
                    // mode and only a fixed view sits exactly on its target. ResetCamera isn't
                    // called, so the seat stays in view for the whole 4 s.
                    CameraTest::control().ChangeView();
                    CameraTest::control().PickPassengerView();
                  },
                  0.3f, -1e9f, true}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return "Case" + std::to_string(info.index); });

// The level's set pieces (a jump's fixed camera, the stairs-finish glide) belong to the vehicle
// controller's camera on the main camera; the rig's camera draws the rest of the time.
TEST_F(CameraTest, TheRigHandsThePictureToTheMainCameraForTheSetPieces) {
  start(busScene(2, R"({"name": "Main Camera", "tag": "MainCamera", "behaviours": [
        {"type": "Camera", "fields": {"farClipPlane": 300}},
        {"type": "VehicleCamera", "fields": {"target": "Bus", "fixedCamera": "Jump View"}}]},
      {"name": "Jump View", "position": [30, 10, 0]})"));
  SceneObject& rigObject = object("Rig");
  auto* own = rigObject.addBehaviour<Camera>();
  own->depth = 1;
  frames(2);
  VehicleCamera& drive = behaviour<VehicleCamera>("Main Camera");
  struct Phase {
    const char* what;
    std::function<void()> set;
    bool rigDraws;
  };
  // The phases run in this order on one scene, each starting from the state the one before left:
  // the picture has to come back to the rig after the jump.
  const Phase phases[] = {
      {"driving", [&] { drive.ThirdPerson(); }, true},
      {"a jump", [&] { drive.FixedCamera(); }, false},
      {"after the jump", [&] { drive.ThirdPerson(); }, true},
      {"the stairs-finish glide", [&] { drive.setEnabled(false); }, false},
  };
  for (const Phase& p : phases) {
    p.set();
    frames(1);
    EXPECT_EQ(own->enabled(), p.rigDraws) << p.what;
    // Being enabled is not enough: the rig's camera must also be the current one while it draws,
    // and must not be during a set piece.
    EXPECT_EQ(Camera::current() == own, p.rigDraws) << p.what;
  }
  // The rig's camera was added without a view distance, so the 300 can only come from the main
  // camera's field in the scene.
  EXPECT_FLOAT_EQ(own->farClipPlane, 300.0f) << "the view distance level set-up chose";
  rig().setEnabled(false);
  EXPECT_FALSE(own->enabled()) << "a rig switched off leaves the picture to the main camera";
}

}  // namespace
}  // namespace bd::test
