// SPDX-License-Identifier: Apache-2.0
// Real frames of a scene file through the scene renderer, under a virtual X display with software
// GL: the screenshot shows each part of the test scene in its place and colour, and the mapping's
// live parts (pictures set by code, the sky's turn, the menu blur, a look that is missing) show.
#include "window_fixture.h"

#include <glm/geometric.hpp>

#include <cstdlib>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#include "platform/render/camera_math.h"
#include "platform/render/scene/scene_render.h"
#include "ui_helpers.h"
#include "../support/picture_checks.h"

namespace bd {
namespace {

using namespace test;

// The colours the scene file gives.
const glm::vec4 kPanel{0.10f, 0.20f, 0.55f, 1}, kBarBack{0.25f, 0.25f, 0.25f, 1}, kBarFill{0.10f, 0.85f, 0.20f, 1};
const glm::vec3 kBox{-2.5f, 1, 3}, kRamp{2.8f, 0, 3};

class WindowGuiTest : public test::WindowTest {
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
    WindowTest::SetUp();
    ASSERT_TRUE(ready) << "no window or GL 3.3 context; run under xvfb-run";
    session->renderer().resize(1280, 720);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(std::filesystem::path(BD_SOURCE_DIR) / "tests/window/data/window_scene.json",
                                             "WindowTest", 0, &error))
        << error;
    frames(1);
    RenderSettings::skybox()->setFloat("_Rotation", 0);
  }
  Picture draw() {
    session->scene().draw();
    return session->renderer().readPixels();
  }
  // Where a world point lands in the reference layout, seen by the scene's camera.
  static glm::vec2 toReference(const glm::vec3& world) {
    const Camera* cam = Camera::current();
    const glm::mat4 vp = cameraProjection(cam->fieldOfView, kReferenceWidth / kReferenceHeight, cam->nearClipPlane,
                                          cam->farClipPlane) *
                         cameraView(cam->transform().position(), cam->transform().rotation());
    const glm::vec4 c = vp * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(c) / c.w;
    return {(ndc.x * 0.5f + 0.5f) * kReferenceWidth, (0.5f - ndc.y * 0.5f) * kReferenceHeight};
  }
  static inline RenderSession* session = nullptr;
  static inline bool ready = false;
};

TEST_F(WindowGuiTest, TheSceneFileShowsEachPartInItsPlace) {
  const Picture img = draw();
  const auto path = screenshotDir() / "window_test_scene.png";
  ASSERT_TRUE(session->scene().screenshot(path));
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);

  // The sky above the horizon, right of the panel.
  const Region sky{700, 10, 1260, 60};
  EXPECT_GT(countPixels(img, sky, [](glm::vec4 c) { return c.b > c.r + 0.1f && c.b > 0.5f; }), area(sky) * 9 / 10);

  // The panel where neither its text nor its bar covers it: exactly its colour.
  const Region panelLeft{44, 45, 56, 235}, panelBand{70, 145, 430, 165};
  EXPECT_EQ(countPixels(img, panelLeft, [](glm::vec4 c) { return near(c, kPanel); }), area(panelLeft));
  EXPECT_EQ(countPixels(img, panelBand, [](glm::vec4 c) { return near(c, kPanel); }), area(panelBand));

  // The bar (60..440 across) half filled from the left: green, then grey.
  const Region filled{64, 174, 246, 206}, empty{254, 174, 436, 206};
  EXPECT_EQ(countPixels(img, filled, [](glm::vec4 c) { return near(c, kBarFill); }), area(filled));
  EXPECT_EQ(countPixels(img, empty, [](glm::vec4 c) { return near(c, kBarBack); }), area(empty));

  // The title: white glyphs spread across the middle of its rect.
  const Region text{60, 50, 440, 140};
  const int white = countPixels(img, text, [](glm::vec4 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
  EXPECT_GT(white, 800);
  EXPECT_LT(white, area(text) / 2);
  EXPECT_GT(countPixels(img, {60, 50, 160, 140}, [](glm::vec4 c) { return c.r > 0.9f; }), 0);
  EXPECT_GT(countPixels(img, {340, 50, 440, 140}, [](glm::vec4 c) { return c.r > 0.9f; }), 0);

  // The lit box: red, its top (towards the light) brighter than its front.
  const Region box = around(toReference(kBox), 12);
  EXPECT_GT(countPixels(img, box, [](glm::vec4 c) { return c.r > 0.3f && c.r > c.g * 2 && c.r > c.b * 2; }),
            area(box) * 9 / 10);
  const glm::vec2 top = toReference(kBox + glm::vec3(0, 1, 0.3f)), front = toReference(kBox + glm::vec3(0, -0.3f, -1));
  EXPECT_GT(img.at(int(top.x), int(top.y)).r, img.at(int(front.x), int(front.y)).r) << "the light falls from above";

  // The ramp: its checker shows light and dark squares.
  const Region ramp = around(toReference(kRamp + glm::vec3(0, 0.75f, 0)), 25);
  EXPECT_GT(countPixels(img, ramp, [](glm::vec4 c) { return c.r > 0.6f && std::abs(c.r - c.b) < 0.15f; }), 30);
  EXPECT_GT(countPixels(img, ramp, [](glm::vec4 c) { return c.r < 0.4f && std::abs(c.r - c.b) < 0.15f; }), 30);

  // The ground below: grass green.
  const Region grass{560, 650, 720, 710};
  EXPECT_GT(countPixels(img, grass, [](glm::vec4 c) { return c.g > c.r && c.g > c.b; }), area(grass) * 9 / 10);

  // One draw per mesh and the sky; the wide ground casts no shadow, the box and the ramp do.
  const RenderStats& s = session->scene().stats();
  EXPECT_EQ(s.meshDrawCalls, 3);
  EXPECT_EQ(s.skyDrawCalls, 1);
  EXPECT_EQ(s.shadowDrawCalls, 2);
  EXPECT_EQ(s.drawCalls, s.meshDrawCalls + s.skyDrawCalls + s.shadowDrawCalls + s.uiDrawCalls);
  EXPECT_EQ(session->scene().meshCount(), 3u);
}

TEST_F(WindowGuiTest, TheScreenshotIsThePngOfTheFrame) {
  const Picture frame = draw();
  const auto path = screenshotDir() / "window_screenshot.png";
  ASSERT_TRUE(session->scene().screenshot(path));
  const Picture png = test::readPng(path);
  EXPECT_EQ(png.width, 1280);
  EXPECT_EQ(png.height, 720);
  EXPECT_EQ(frame.rgba, png.rgba);
  EXPECT_FALSE(session->scene().screenshot("/proc/no/such/dir/shot.png"));
}

TEST_F(WindowGuiTest, APictureSetByCodeIsUploadedAgainWhenItChanges) {
  findObject("Canvas/Picture")->setActive(true);
  auto pic = Texture2D::fromPixels("downloaded", 2, 2, std::vector<unsigned char>(16, 0));
  for (int i = 0; i < 4; ++i) pic->rgba[i * 4 + 0] = 255, pic->rgba[i * 4 + 3] = 255;  // red
  ASSERT_TRUE(test::setRawImageTexture("Canvas/Picture", pic));
  const Region inside{920, 420, 980, 480};
  EXPECT_TRUE(near(mean(draw(), inside), {1, 0, 0, 1}, 0.02f));
  // New pixels without a new revision are not looked at; with one they are.
  for (int i = 0; i < 4; ++i) pic->rgba[i * 4 + 0] = 0, pic->rgba[i * 4 + 2] = 255;  // blue
  EXPECT_TRUE(near(mean(draw(), inside), {1, 0, 0, 1}, 0.02f));
  ++pic->revision;
  EXPECT_TRUE(near(mean(draw(), inside), {0, 0, 1, 1}, 0.02f));
  // A picture nobody holds any more is let go.
  ASSERT_TRUE(test::setRawImageTexture("Canvas/Picture", nullptr));
  pic.reset();
  draw();
  EXPECT_EQ(session->scene().textures().resolve(nullptr), TextureId{});
}

TEST_F(WindowGuiTest, TheSkyTurnsWithItsRotation) {
  const Region band{0, 0, 1280, 150};
  const Picture before = draw();
  RenderSettings::skybox()->setFloat("_Rotation", 90);
  const Picture after = draw();
  const int changed = countPixels(after, band, [&, i = 0](glm::vec4 c) mutable {
    const int x = band.x0 + i % 1280, y = band.y0 + i / 1280;
    ++i;
    return !near(c, before.at(x, y), 0.03f);
  });
  EXPECT_GT(changed, area(band) / 20);
}

TEST_F(WindowGuiTest, TheMenuBlurSoftensWhatIsBehindIt) {
  // Across the bar's edge at x = 250: green left, grey right, sharp.
  const Picture sharp = draw();
  findObject("Canvas/Veil")->setActive(true);
  const Picture soft = draw();
  const int y = 190;
  const float sharpStep = std::abs(sharp.at(246, y).g - sharp.at(254, y).g);
  const float softStep = std::abs(soft.at(246, y).g - soft.at(254, y).g);
  EXPECT_GT(sharpStep, 0.4f);
  EXPECT_LT(softStep, sharpStep * 0.7f);
  // Outside the veil nothing changes.
  EXPECT_TRUE(near(soft.at(100, 190), kBarFill));
}

TEST_F(WindowGuiTest, AMissingLookDrawsTheVisibleFallbackAndSaysSoOnce) {
  auto odd = std::make_shared<Material>("WindowTestOdd");
  odd->setShader("Custom/NotBuiltIn");
  findObject("Box")->getBehaviour<MeshRenderer>()->material = odd;
  const Picture img = draw();
  draw();
  const Region box = around(toReference(kBox), 8);
  EXPECT_GT(countPixels(img, box, [](glm::vec4 c) { return c.r > 0.5f && c.b > 0.5f && c.g < 0.3f; }),
            area(box) * 9 / 10);
  std::size_t lines = 0;
  for (const auto& l : log::lines()) lines += l.find("Custom/NotBuiltIn") != std::string::npos;
  EXPECT_EQ(lines, 1u);
}

}  // namespace
}  // namespace bd
