// SPDX-License-Identifier: Apache-2.0
// Every bus in a window, as a player sees it: from the follow camera, from the passenger's seat
// and from the side (and from ahead), drawn by the game's renderer under a virtual display. The
// side view must show the bus's livery colours, and the brake lights must glow when the bus
// brakes. The PNGs are written to BD_SCREENSHOT_DIR (bus_N_follow.png, bus_N_passenger.png,
// bus_N_side.png, bus_N_front.png, bus_N_rear.png, bus_N_rear_braking.png) to be looked at.
#include "../core/core_fixture.h"
#include "../support/picture_checks.h"

#include "platform/audio/model/audio_model.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/camera_math.h"
#include "platform/render/model/model_renderer.h"
#include "platform/render/scene/render_session.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "track/track.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <functional>
#include <iostream>

namespace bd {
namespace {

using namespace test;

struct Hsv {
  float h, s, v;  // degrees, 0..1, 0..1
};

Hsv hsv(glm::vec4 c) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  float h = 0;
  if (d > 1e-5f) {
    if (mx == c.r) h = 60.0f * std::fmod((c.g - c.b) / d + 6.0f, 6.0f);
    else if (mx == c.g) h = 60.0f * ((c.b - c.r) / d + 2.0f);
    else h = 60.0f * ((c.r - c.g) / d + 4.0f);
  }
  return {h, mx > 0 ? d / mx : 0.0f, mx};
}

using Test = std::function<bool(glm::vec4)>;
// Hues from lo to hi degrees, going round through 0 when lo > hi (reds).
Test hue(float lo, float hi, float minS, float minV, float maxV = 1.01f) {
  return [=](glm::vec4 c) {
    const Hsv x = hsv(c);
    const bool inHue = lo <= hi ? (x.h >= lo && x.h <= hi) : (x.h >= lo || x.h <= hi);
    return inHue && x.s >= minS && x.v >= minV && x.v <= maxV;
  };
}
// White paint, even on the side the sun only grazes.
Test pale(float minV) {
  return [=](glm::vec4 c) {
    const Hsv x = hsv(c);
    return x.v >= minV && x.s <= 0.1f;
  };
}
// Grey paint: darker than white, brighter than the floor, hardly any colour.
Test greyish(float lo, float hi) {
  return [=](glm::vec4 c) {
    const Hsv x = hsv(c);
    return x.v >= lo && x.v <= hi && x.s <= 0.2f;
  };
}
Test dark(float maxV) {
  return [=](glm::vec4 c) { return hsv(c).v <= maxV; };
}

struct Livery {
  const char* name;
  Test test;
  float share;  // of the bus's outline in the side view, at least
};

// The colours each bus must show from the side, by vehicle number, with the least share of the
// bus's outline each covers (the rest is glass, wheels, trim and the sky past the roof's curve).
const std::vector<std::vector<Livery>> kLiveries = {
    {{"yellow", hue(38, 55, 0.6f, 0.5f), 0.15f}, {"black window band", dark(0.12f), 0.1f}},
    {{"white", pale(0.6f), 0.25f}, {"blue stripe", hue(200, 235, 0.45f, 0.3f), 0.03f}},
    {{"red", hue(350, 10, 0.6f, 0.3f), 0.22f}},
    {{"school-bus yellow-orange", hue(34, 46, 0.8f, 0.5f), 0.3f}, {"black bumpers and rails", dark(0.12f), 0.06f}},
    {{"white", pale(0.6f), 0.1f}, {"grey", greyish(0.3f, 0.5f), 0.1f}},
    {{"green", hue(100, 150, 0.5f, 0.3f), 0.06f}, {"white", pale(0.6f), 0.12f}},
    {{"dark blue", hue(215, 240, 0.6f, 0.15f, 0.45f), 0.18f}},
    {{"orange", hue(18, 32, 0.8f, 0.45f), 0.15f}},
    {{"cream", hue(38, 55, 0.12f, 0.55f), 0.12f}, {"maroon", hue(345, 10, 0.6f, 0.2f, 0.45f), 0.15f}},
};

class BusPicturesTest : public CoreTest {
 protected:
  static void SetUpTestSuite() {
    log::setEcho(false);
    session = new RenderSession();
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    ready = session->open(o);
  }
  static void TearDownTestSuite() {
    delete session;
    session = nullptr;
  }
  void SetUp() override {
    CoreTest::SetUp();
    ASSERT_TRUE(ready) << "no window or GL 3.3 context; run under xvfb-run";
    registerUiModel();
    registerTrackTypes();  // the prefabs carry track behaviours too (the high brake light's glow)
    registerVehicleComponents();
    registerAudioModel([](const std::string& n) { return n == "engine" ? 2.0f : -1.0f; });
    PhysicsSystem::get().resetForTests();
    Runtime::get().setPhysics(&PhysicsSystem::get());
    VehicleGameLink::get() = VehicleGameLink{};
    VehicleController::setInputOverride(std::nullopt);
    session->renderer().resize(1280, 720);
    const std::filesystem::path assets = std::filesystem::path(BD_SOURCE_DIR) / "assets";
    SceneLoader::setAssetsRoot(assets);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(assets / "scenes/buses/showroom.json",
                                             "Showroom", 0, &error))
        << error;
    frames(1);
  }
  void TearDown() override {
    SceneLoader::setAssetsRoot({});
    VehicleController::setInputOverride(std::nullopt);
    CoreTest::TearDown();
    PhysicsSystem::get().resetForTests();
  }

  // Shows bus n alone, standing on the floor at the origin, facing +Z; lo and hi bound its body.
  SceneObject* standAlone(int n, glm::vec3& lo, glm::vec3& hi) {
    SceneObject* shown = nullptr;
    for (int i = 0; i < 9; ++i) {
      SceneObject* b = findObject("Vehicles/Bus " + std::to_string(i));
      if (!b) return nullptr;
      b->setActive(i == n);
      if (i == n) shown = b;
    }
    auto* vc = shown->getBehaviour<VehicleController>();
    vc->place({0, vc->wheelRadius + 0.05f, 0}, 0);
    frames(90);  // settles on its springs
    bodyBounds(shown, lo, hi);
    return shown;
  }
  // The bus body's box in the world.
  static void bodyBounds(SceneObject* bus, glm::vec3& lo, glm::vec3& hi) {
    SceneObject* body = bus->findChild("Model")->findChild("Body");
    const ModelRenderer* mr = body->getBehaviour<ModelRenderer>();
    lo = glm::vec3(1e9f);
    hi = glm::vec3(-1e9f);
    const ModelAsset& m = *mr->model.model;
    const glm::mat4 toWorld = body->transform().localToWorld();
    for (int i : m.nodes[std::size_t(mr->model.node)].meshes)
      for (const glm::vec3& p : m.meshes[std::size_t(i)].data->positions) {
        const glm::vec3 w = glm::vec3(toWorld * glm::vec4(p, 1));
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
      }
  }
  static void aim(const glm::vec3& from, const glm::vec3& at) {
    Transform& cam = findObject("Camera")->transform();
    cam.setPosition(from);
    cam.lookAt(at);
  }
  static glm::vec2 toScreen(const glm::vec3& world) {
    const Camera* cam = Camera::current();
    const glm::mat4 vp = cameraProjection(cam->fieldOfView, kReferenceWidth / kReferenceHeight, cam->nearClipPlane,
                                          cam->farClipPlane) *
                         cameraView(cam->transform().position(), cam->transform().rotation());
    const glm::vec4 c = vp * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * kReferenceWidth, (0.5f - ndc.y * 0.5f) * kReferenceHeight};
  }
  // The screen rectangle that the box covers, kept inside the picture.
  static Region outline(const glm::vec3& lo, const glm::vec3& hi) {
    glm::vec2 a(1e9f), b(-1e9f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
      const glm::vec2 s = toScreen(p);
      a = glm::min(a, s);
      b = glm::max(b, s);
    }
    return {std::clamp(int(a.x), 0, 1279), std::clamp(int(a.y), 0, 719), std::clamp(int(b.x), 1, 1280),
            std::clamp(int(b.y), 1, 720)};
  }
  // Pixels of the region that change when the bus is hidden: what of the bus shows.
  int changedPixels(const Picture& withBus, SceneObject* bus, Region r) {
    SceneObject* look = bus->findChild("Model");
    look->setActive(false);
    session->scene().draw();
    const Picture without = session->renderer().readPixels();
    look->setActive(true);
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) n += near(withBus.at(x, y), without.at(x, y), 12.0f / 255.0f) ? 0 : 1;
    return n;
  }
  Picture shoot(const std::string& file) {
    session->scene().draw();
    EXPECT_TRUE(session->scene().screenshot(screenshotDir() / file));
    return session->renderer().readPixels();
  }

  static inline RenderSession* session = nullptr;
  static inline bool ready = false;
};

TEST_F(BusPicturesTest, EveryBusShowsItsLiveryFromTheSideAndCanBeSeenFromItsCameras) {
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    glm::vec3 lo, hi;
    SceneObject* bus = standAlone(n, lo, hi);
    ASSERT_NE(bus, nullptr);
    const glm::vec3 centre = (lo + hi) * 0.5f;
    const float length = hi.z - lo.z;
    const std::string stem = "bus_" + std::to_string(n) + "_";

    // From the side (the right, where the doors are), far enough back to see it whole.
    aim({hi.x + std::max(8.0f, length * 0.8f), 1.8f, centre.z}, {0, centre.y * 0.8f, centre.z});
    Picture side = shoot(stem + "side.png");
    const Region r = outline(lo, hi);
    const RenderStats drawn = session->scene().stats();
    std::cout << "bus " << n << ": " << drawn.meshDrawCalls - 1 << " draws, " << drawn.triangles << " triangles drawn\n";
    for (const Livery& l : kLiveries[std::size_t(n)]) {
      const int hits = countPixels(side, r, l.test);
      EXPECT_GE(float(hits), l.share * float(area(r))) << l.name << ": " << hits << " of " << area(r) << " pixels";
    }

    // From ahead on the right, as the level's fixed cameras and the garage see it.
    aim({hi.x + 3.5f, 2.2f, hi.z + 4.5f}, {0, centre.y, hi.z - 2.0f});
    const Picture ahead = shoot(stem + "front.png");
    EXPECT_GT(changedPixels(ahead, bus, {0, 0, 1280, 720}), 1280 * 720 / 16) << "the bus hardly shows from ahead";

    // From the game's follow camera: behind and above, the bus in the middle of the picture.
    auto* followCam = findObject("Camera")->getBehaviour<VehicleCamera>();
    followCam->target = &bus->transform();
    followCam->setEnabled(true);
    frames(200);  // it glides in behind the bus
    followCam->setEnabled(false);
    const Picture follow = shoot(stem + "follow.png");
    const Region middle{440, 160, 840, 620};
    EXPECT_GT(changedPixels(follow, bus, middle), area(middle) / 10) << "the bus hardly shows in the follow view";

    // From the passenger's seat (the bus's child 6): the bus's inside all round, the road ahead
    // through the windscreen.
    const Transform& seat = *bus->transform().child(6);
    ASSERT_EQ(seat.object()->name(), "Passenger");
    findObject("Camera")->transform().setPositionAndRotation(seat.position(), seat.rotation());
    const Picture inside = shoot(stem + "passenger.png");
    const Region all{0, 0, 1280, 720};
    const int ownInside = changedPixels(inside, bus, all);
    EXPECT_GT(ownInside, area(all) / 10) << "little of the bus shows around the passenger";
    EXPECT_LT(ownInside, area(all) * 3 / 4) << "the passenger sees little through the glass";
  }
}

TEST_F(BusPicturesTest, BrakeLightsGlowOnlyWhileTheBusBrakes) {
  const auto brightRed = [](glm::vec4 c) { return c.r > 0.85f && c.g < 0.35f && c.b < 0.35f; };
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    glm::vec3 lo, hi;
    ASSERT_NE(standAlone(n, lo, hi), nullptr);
    aim({0, 1.7f, lo.z - 7.0f}, {0, 1.4f, lo.z});
    const Picture off = shoot("bus_" + std::to_string(n) + "_rear.png");
    VehicleController::setInputOverride(DriveInput{0, 0, 0, 1});  // the handbrake: lights, no motion
    frames(3);
    const Picture on = shoot("bus_" + std::to_string(n) + "_rear_braking.png");
    VehicleController::setInputOverride(std::nullopt);
    const Region all{0, 0, 1280, 720};
    const int lit = countPixels(on, all, brightRed), unlit = countPixels(off, all, brightRed);
    EXPECT_GT(lit, unlit + 400) << lit << " bright red pixels braking, " << unlit << " not braking";
  }
}

}  // namespace
}  // namespace bd
