// SPDX-License-Identifier: Apache-2.0
// Real frames under a virtual X display with software GL: the screenshot of the test scene and
// the looks, checked by the colours of known regions.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#include "platform/core/log.h"
#include "platform/render/renderer.h"
#include "platform/render/texture_library.h"
#include "platform/render/window.h"
#include "test_scene.h"
#include "../support/picture_checks.h"

namespace bd {
namespace {

using namespace test;
using testing::TestScene;

// Draws real frames and judges them by the pixels read back, the renderer's counters and the lines
// left in the log. One hidden window and one renderer are made for the whole suite and kept in
// static fields, because each test gets a fresh fixture object. SetUp puts the shared frame size
// and log memory back before a test starts. A test then draws the full TestScene or hands a lambda
// to drawOne, and looks at known spots of the returned picture. Counters are read after the frame
// they describe and before the next one is drawn.
class RenderGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log::setEcho(false);
    window = new Window();
    WindowOptions o;
    o.hidden = true;
    o.vsync = false;
    // An early return leaves `ready` false. The tests still run, but each stops at the assertion
    // in SetUp before its body touches a null or half-started renderer.
    if (!window->create(o)) return;
    int w = 0, h = 0;
    window->drawableSize(w, h);
    renderer = new Renderer();
    if (!renderer->init(1280, 720)) return;
    ready = true;
  }
  static void TearDownTestSuite() {
    // The renderer goes first, while the window and its GL context still exist for releasing GL
    // objects. After a failed start either pointer may be null, which delete accepts.
    delete renderer;
    delete window;
    renderer = nullptr;
    window = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(ready) << "no window or GL 3.3 context; run under xvfb-run";
    // The renderer outlives each test, so a size set by one, such as the 1600 wide frame of the
    // letterbox test, must be undone here.
    renderer->resize(1280, 720);
    // Tests that count warnings search the whole log memory, so lines from earlier tests have to
    // be gone.
    log::clearMemory();
  }

  // One frame with only what `fn` draws, camera at the origin looking along +z.
  template <typename Fn>
  Picture drawOne(Fn&& fn, FrameSetup f = {}) {
    // Reading back after endFrame gives the finished frame. The renderer's counters then describe
    // this same frame, which the tests of call counts rely on.
    renderer->beginFrame(f);
    fn(*renderer);
    renderer->endFrame();
    return renderer->readPixels();
  }

  static inline Window* window = nullptr;
  static inline Renderer* renderer = nullptr;
  static inline bool ready = false;
};

TEST_F(RenderGuiTest, TestSceneScreenshotShowsEachPartInItsPlace) {
  TestScene scene(*renderer);
  // Without extra boxes the scene holds three meshes: ground, box and ramp. The draw call counts
  // at the end depend on that.
  scene.draw(0);
  const auto path = screenshotDir() / "render_test_scene.png";
  ASSERT_TRUE(renderer->saveScreenshot(path));
  const Picture img = renderer->readPixels();
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);

  // Sky above the horizon, right of the panel: sky blue.
  const Region sky{700, 10, 1260, 60};
  // A Region holds two corners, unlike a ScreenRect with its width and height. This one covers 560
  // x 50 = 28000 pixels, of which more than 25200 must be sky blue.
  EXPECT_GT(countPixels(img, sky, [](glm::vec4 c) { return c.b > c.r + 0.1f && c.b > 0.5f; }), area(sky) * 9 / 10);

  // The panel where neither text nor bar covers it: exactly its colour.
  const Region panelLeft{44, 45, 56, 235}, panelBand{70, 145, 430, 165};
  // The panel starts at x 40 and its text and bar at x 60, so the strip from 44 to 56 is bare. The
  // band from y 145 to 165 lies between the text's end at 140 and the bar's start at 170.
  EXPECT_EQ(countPixels(img, panelLeft, [](glm::vec4 c) { return near(c, TestScene::kPanelColor); }), area(panelLeft));
  EXPECT_EQ(countPixels(img, panelBand, [](glm::vec4 c) { return near(c, TestScene::kPanelColor); }), area(panelBand));

  // The bar: filled half green, empty half grey.
  const Region filled{64, 174, 246, 206}, empty{254, 174, 436, 206};
  // The bar runs from x 60 to 440 and is half full, so the colours meet at 60 + 190 = 250. Both
  // regions stop 4 pixels short of that seam and of the bar's edges.
  EXPECT_EQ(countPixels(img, filled, [](glm::vec4 c) { return near(c, TestScene::kBarFill); }), area(filled));
  EXPECT_EQ(countPixels(img, empty, [](glm::vec4 c) { return near(c, TestScene::kBarBack); }), area(empty));

  // The text: white glyph pixels on the panel, centred in its rect.
  const Region text{60, 50, 440, 140};
  const int white = countPixels(img, text, [](glm::vec4 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; });
  EXPECT_GT(white, 800);
  // The upper limit catches a text drawn as solid blocks: glyphs must leave at least half of the
  // region to the panel.
  EXPECT_LT(white, area(text) / 2);
  // The first and last 80 pixels of the text's rect must both hold glyph pixels. The panel's red
  // is 0.10, so a red above 0.9 can come from the text alone.
  EXPECT_GT(countPixels(img, {60, 50, 140, 140}, [](glm::vec4 c) { return c.r > 0.9f; }), 0);
  EXPECT_GT(countPixels(img, {360, 50, 440, 140}, [](glm::vec4 c) { return c.r > 0.9f; }), 0);

  // The lit box: red, and the face towards the light brighter than the face away from it.
  const Region box = around(scene.toReference(TestScene::kBoxPosition), 12);
  EXPECT_GT(countPixels(img, box, [](glm::vec4 c) { return c.r > 0.3f && c.r > c.g * 2 && c.r > c.b * 2; }),
            area(box) * 9 / 10);
  // The box is 2 high, so one unit above its centre is the middle of the top face. Picture rows
  // count downwards, and 4 more rows step from there towards the face's near edge.
  const glm::vec4 top = img.at(static_cast<int>(scene.toReference(TestScene::kBoxPosition + glm::vec3(0, 1, 0)).x),
                               static_cast<int>(scene.toReference(TestScene::kBoxPosition + glm::vec3(0, 1, 0)).y) + 4);
  // One unit towards the camera from the centre is the front face, taken slightly below its
  // middle.
  const glm::vec4 front = img.at(static_cast<int>(scene.toReference(TestScene::kBoxPosition - glm::vec3(0, 0.3f, 1)).x),
                                 static_cast<int>(scene.toReference(TestScene::kBoxPosition - glm::vec3(0, 0.3f, 1)).y));
  EXPECT_GT(top.r, front.r) << "the light falls from above";

  // The ramp: its checker texture shows both squares.
  const Region ramp = around(scene.toReference(TestScene::kRampPosition + glm::vec3(0, 0.75f, 0)), 25);
  // Red and blue nearly equal picks the checker's greyish squares. The light and the dark ones are
  // counted apart, so a ramp of one flat shade fails one of the two checks.
  EXPECT_GT(countPixels(img, ramp, [](glm::vec4 c) { return c.r > 0.6f && std::abs(c.r - c.b) < 0.15f; }), 30);
  EXPECT_GT(countPixels(img, ramp, [](glm::vec4 c) { return c.r < 0.4f && std::abs(c.r - c.b) < 0.15f; }), 30);

  // The ground below: grass green.
  const Region grass{560, 650, 720, 710};
  EXPECT_GT(countPixels(img, grass, [](glm::vec4 c) { return c.g > c.r && c.g > c.b; }), area(grass) * 9 / 10);

  const RenderStats& s = renderer->stats();
  // Ground, box and ramp are three different meshes, so none of them can share a call.
  EXPECT_EQ(s.meshDrawCalls, 3);
  EXPECT_EQ(s.skyDrawCalls, 1);
  EXPECT_GE(s.shadowDrawCalls, 2);
  // The total must be the sum of its four parts, so a pass that counts in one place but not the
  // other shows up here.
  EXPECT_EQ(s.drawCalls, s.meshDrawCalls + s.skyDrawCalls + s.shadowDrawCalls + s.uiDrawCalls);
}

TEST_F(RenderGuiTest, SavedPngIsTheFrameTheRightWayUp) {
  TestScene scene(*renderer);
  scene.draw(0);
  const auto path = screenshotDir() / "render_orientation.png";
  ASSERT_TRUE(renderer->saveScreenshot(path));
  const Picture frame = renderer->readPixels();
  const Picture png = test::readPng(path);
  EXPECT_EQ(png.width, 1280);
  EXPECT_EQ(png.height, 720);
  // PNG keeps every byte, so the file and the frame must match exactly, without a tolerance.
  EXPECT_EQ(frame.rgba, png.rgba);
  // Row 0 is the top of the picture: the panel is near the top, the grass at the bottom.
  EXPECT_NEAR(png.at(48, 100).b, TestScene::kPanelColor.b, 0.02f);
  // Not even root can create directories under /proc, so this save fails whatever user runs the
  // tests.
  EXPECT_FALSE(renderer->saveScreenshot("/proc/no/such/dir/shot.png"));
}

TEST_F(RenderGuiTest, UnknownShaderDrawsMagentaAndWarnsOncePerName) {
  const MeshId quad = renderer->uploadMesh(mesh::box({20, 20, 0.1f}));
  MaterialParams m;
  m.shader = "Custom/DoesNotExist";
  FrameSetup f;
  // Fog would mix its own colour into the magenta that the checks look for.
  f.fog = false;
  // Three frames use the same unknown name, which shows that the warning comes once per name and
  // not once per frame or draw.
  for (int i = 0; i < 3; ++i) {
    const Picture img = drawOne([&](Renderer& r) { r.drawMesh(quad, glm::translate(glm::mat4(1), {0, 0, 5}), m); }, f);
    EXPECT_TRUE(near(img.at(640, 360), {1, 0, 1, 1}));
  }
  std::size_t warnings = 0;
  // Each comparison adds 0 or 1, so this counts the log lines that mention the name.
  for (const auto& line : log::lines()) warnings += line.find("Custom/DoesNotExist") != std::string::npos;
  EXPECT_EQ(warnings, 1u);
  EXPECT_FALSE(renderer->hasShader("Custom/DoesNotExist"));
  // Looks that cannot draw a mesh show the same mistake.
  for (const char* name : {"Skybox/Cubemap", "UI/MenuBlur"}) {
    MaterialParams wrong;
    wrong.shader = name;
    const Picture img = drawOne([&](Renderer& r) { r.drawMesh(quad, glm::translate(glm::mat4(1), {0, 0, 5}), wrong); }, f);
    EXPECT_TRUE(near(img.at(640, 360), {1, 0, 1, 1})) << name;
  }
  for (const char* name : {"Standard", "Unlit", "Track/Galaxy", "Track/City", "Skybox/Cubemap", "UI/MenuBlur"}) {
    EXPECT_TRUE(renderer->hasShader(name)) << name;
  }
  renderer->releaseMesh(quad);
}

TEST_F(RenderGuiTest, EmissionKeywordMakesAMaterialGlow) {
  const MeshId wall = renderer->uploadMesh(mesh::box({20, 20, 0.1f}));
  FrameSetup dark;
  // With no direct or ambient light the wall's grey cannot show, so whatever is seen must be its
  // own glow.
  dark.lightColor = glm::vec3(0);
  dark.ambientColor = glm::vec3(0);
  dark.fog = false;
  dark.clearColor = {0, 0, 0, 1};
  MaterialParams m;
  m.color = {0.5f, 0.5f, 0.5f, 1};
  m.setColor("_EmissionColor", {0.2f, 0.9f, 0.3f, 1});
  const glm::mat4 at = glm::translate(glm::mat4(1), {0, 0, 5});
  // The emission colour is already set here but its keyword is not, and the wall must stay black:
  // the colour alone switches nothing on.
  const glm::vec4 off = drawOne([&](Renderer& r) { r.drawMesh(wall, at, m); }, dark).at(640, 360);
  m.enableKeyword("_EMISSION");
  const glm::vec4 on = drawOne([&](Renderer& r) { r.drawMesh(wall, at, m); }, dark).at(640, 360);
  EXPECT_LT(off.r + off.g + off.b, 0.05f);
  EXPECT_TRUE(near(on, {0.2f, 0.9f, 0.3f, 1}, 0.02f));
  renderer->releaseMesh(wall);
}

TEST_F(RenderGuiTest, TrackLooksAreDistinct) {
  const MeshId road = renderer->uploadMesh(mesh::box({8, 0.2f, 60}));
  FrameSetup f;
  f.cameraPosition = {0, 3, -4};
  f.cameraRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.4f, 1)), glm::vec3(0, 1, 0));
  f.fog = false;
  f.clearColor = {0, 0, 0, 1};
  // Draws the road with one look, saves a picture of it and returns the mean colour of the lane
  // region. The number of bright pixels comes back through `bright`.
  auto mean = [&](const char* shader, int& bright) {
    MaterialParams m;
    m.shader = shader;
    const Picture img = drawOne([&](Renderer& r) { r.drawMesh(road, glm::translate(glm::mat4(1), {0, 0, 25}), m); }, f);
    std::string file = std::string("render_") + shader + ".png";
    // The slash in a shader name would be read as a directory, so "render_Track/City.png" becomes
    // "render_Track_City.png".
    std::replace(file.begin(), file.end(), '/', '_');
    renderer->saveScreenshot(screenshotDir() / file);
    const Region lane{200, 500, 1080, 700};
    // A sum above 1.8 means an average above 0.6 per channel, which picks out the markings and
    // lines from the darker surface.
    bright = countPixels(img, lane, [](glm::vec4 c) { return c.r + c.g + c.b > 1.8f; });
    // The namespace is needed because the lambda has the name `mean` too and hides the function.
    return test::mean(img, lane);
  };
  int cityLines = 0, galaxyLines = 0;
  const glm::vec4 city = mean("Track/City", cityLines);
  const glm::vec4 galaxy = mean("Track/Galaxy", galaxyLines);
  EXPECT_NEAR(city.r, city.b, 0.08f) << "asphalt is grey";
  EXPECT_GT(city.r, 0.15f);
  EXPECT_GT(galaxy.b, galaxy.r * 1.8f) << "the galaxy look is blue";
  EXPECT_GT(cityLines, 200) << "lane markings";
  EXPECT_GT(galaxyLines, 200) << "glowing lines";
  renderer->releaseMesh(road);
}

TEST_F(RenderGuiTest, SkyFollowsItsCubemapRotationAndTint) {
  SkyLibrary skies(*renderer, 64);
  MaterialParams sky;
  sky.shader = "Skybox/Cubemap";
  sky.setTexture("_Tex", skies.get("sky_day"));
  FrameSetup up;
  // Looking almost straight up, the usual up vector (0, 1, 0) would be nearly parallel to the view
  // and give no stable sideways axis, so z serves as up instead.
  up.cameraRotation = glm::quatLookAtLH(glm::vec3(0, 1, 0.001f), glm::vec3(0, 0, 1));
  const glm::vec4 zenith = drawOne([&](Renderer& r) { r.drawSky(sky); }, up).at(640, 360);
  EXPECT_GT(zenith.b, zenith.r + 0.2f) << "looking up sees the blue zenith";
  FrameSetup down;
  down.cameraRotation = glm::quatLookAtLH(glm::vec3(0, -1, 0.001f), glm::vec3(0, 0, 1));
  const glm::vec4 below = drawOne([&](Renderer& r) { r.drawSky(sky); }, down).at(640, 360);
  EXPECT_LT(below.b, zenith.b) << "below the horizon is not the zenith's blue";

  // The unturned, untinted view along +z is the yardstick for the rotation and tint checks below.
  const Picture still = drawOne([&](Renderer& r) { r.drawSky(sky); });
  sky.setFloat("_Rotation", 90);
  const Picture turned = drawOne([&](Renderer& r) { r.drawSky(sky); });
  EXPECT_NE(still.rgba, turned.rgba);
  sky.setFloat("_Rotation", 360);
  const Picture fullTurn = drawOne([&](Renderer& r) { r.drawSky(sky); });
  // A full turn must match no turn. The small tolerance allows for rounding in the angle's sine
  // and cosine.
  EXPECT_TRUE(near(fullTurn.at(300, 200), still.at(300, 200), 0.02f));
  // The rotation goes back to zero before tinting, so that the pixel compared with `still` shows
  // the same part of the sky.
  sky.setFloat("_Rotation", 0);
  sky.setColor("_Tint", {0.5f, 0.5f, 0.5f, 1});
  const glm::vec4 tinted = drawOne([&](Renderer& r) { r.drawSky(sky); }).at(300, 200);
  EXPECT_NEAR(tinted.b, still.at(300, 200).b * 0.5f, 0.02f);

  // A sky asked for with a look that is not a sky is a visible mistake.
  MaterialParams wrong;
  wrong.shader = "Standard";
  EXPECT_TRUE(near(drawOne([&](Renderer& r) { r.drawSky(wrong); }).at(640, 360), {1, 0, 1, 1}));
}

TEST_F(RenderGuiTest, MenuBlurSoftensWhatLiesBehind) {
  // Sharp stripes, then a blur over the right half.
  auto stripes = [](Renderer& r) {
    // White stripes 4 pixels wide repeat every 8 pixels, fine enough for the blur to merge them.
    for (int x = 0; x < 1280; x += 8) r.drawUiRect({static_cast<float>(x), 0, 4, 720}, {1, 1, 1, 1});
  };
  const Picture sharp = drawOne([&](Renderer& r) { stripes(r); }, FrameSetup{.clearColor = {0, 0, 0, 1}});
  const Picture blurred = drawOne([&](Renderer& r) {
    stripes(r);
    // The blur works on what the frame holds so far, so it has to come after the stripes and
    // before the red square.
    r.drawUiBlur({640, 0, 640, 720}, 1.25f, {1, 1, 1, 1});
    r.drawUiRect({700, 300, 50, 50}, {1, 0, 0, 1});  // drawn after the blur: stays sharp
  }, FrameSetup{.clearColor = {0, 0, 0, 1}});
  // The span between the darkest and brightest pixel over 64 pixels of row 100. That is eight
  // whole stripe periods, and the row passes well above the red square.
  auto contrast = [](const Picture& img, int x0) {
    float lo = 1, hi = 0;
    for (int x = x0; x < x0 + 64; ++x) {
      lo = std::min(lo, img.at(x, 100).r);
      hi = std::max(hi, img.at(x, 100).r);
    }
    return hi - lo;
  };
  EXPECT_GT(contrast(sharp, 900), 0.9f);
  EXPECT_LT(contrast(blurred, 900), 0.35f) << "the blurred half is smoothed";
  EXPECT_GT(contrast(blurred, 200), 0.9f) << "outside the blur stays sharp";
  EXPECT_TRUE(near(blurred.at(725, 325), {1, 0, 0, 1}));
  // The tint colours the blur.
  const Picture tinted = drawOne([&](Renderer& r) {
    stripes(r);
    r.drawUiBlur({640, 0, 640, 720}, 1.25f, {1, 0, 0, 1});
  }, FrameSetup{.clearColor = {0, 0, 0, 1}});
  // A red tint removes green altogether, while the red of the blurred white stripes remains.
  EXPECT_LT(tinted.at(900, 100).g, 0.02f);
  EXPECT_GT(tinted.at(900, 100).r, 0.2f);
}

TEST_F(RenderGuiTest, RadialFillAndRotatedImagesLandWhereTheGeometrySays) {
  FrameSetup black{.clearColor = {0, 0, 0, 1}};
  const Picture img = drawOne([&](Renderer& r) {
    // A countdown circle half done: from the top, clockwise, so its right half shows.
    r.drawUiRect({100, 100, 200, 200}, {1, 1, 0, 1}, {}, Fill{FillShape::Radial360, 2, 0.5f});
    UiImage turned;
    turned.rect = {600, 300, 200, 20};
    turned.color = {0, 1, 1, 1};
    turned.rotation = 90;  // a thin horizontal bar turned upright
    r.drawUiRect(turned);
  }, black);
  // The circle's centre is (200, 200), so these two points lie 50 pixels to its right, in the
  // filled half, and 50 to its left, in the empty one.
  EXPECT_TRUE(near(img.at(250, 200), {1, 1, 0, 1}));
  EXPECT_TRUE(near(img.at(150, 200), {0, 0, 0, 1}));
  // The bar turns about its centre (700, 310) and then covers x 690 to 710 and y 210 to 410. This
  // point is inside it, while (620, 310) was covered before the turn and must now be black.
  EXPECT_TRUE(near(img.at(700, 230), {0, 1, 1, 1}));
  EXPECT_TRUE(near(img.at(620, 310), {0, 0, 0, 1}));
}

TEST_F(RenderGuiTest, WideWindowGetsBarsAndTheLayoutKeepsItsShape) {
  renderer->resize(1600, 720);
  const Letterbox box = renderer->letterbox();
  // At full height the 1280 wide layout keeps its scale of 1 in a 1600 wide frame. The spare 320
  // pixels are split into two bars of 160.
  EXPECT_FLOAT_EQ(box.viewX, 160);
  const Picture img = drawOne([&](Renderer& r) { r.drawUiRect({0, 0, 100, 100}, {0, 1, 0, 1}); },
                            FrameSetup{.clearColor = {0, 0, 1, 1}});
  ASSERT_EQ(img.width, 1600);
  EXPECT_TRUE(near(img.at(80, 360), {0, 0, 0, 1})) << "left bar";
  EXPECT_TRUE(near(img.at(1520, 360), {0, 0, 0, 1})) << "right bar";
  EXPECT_TRUE(near(img.at(800, 360), {0, 0, 1, 1})) << "game view";
  EXPECT_TRUE(near(img.at(210, 50), {0, 1, 0, 1})) << "reference (50, 50) sits 160 pixels in";
  // The green square starts at reference x 0, which is pixel 160. Ten pixels further left is the
  // bar, which must stay black.
  EXPECT_TRUE(near(img.at(150, 50), {0, 0, 0, 1}));
}

TEST_F(RenderGuiTest, FogReachesItsColourAtTheFarClip) {
  const MeshId wall = renderer->uploadMesh(mesh::box({400, 400, 0.1f}));
  FrameSetup f;
  f.farClip = 100;
  f.fogColor = {0.9f, 0.3f, 0.1f, 1};
  f.shadows = false;
  MaterialParams white;
  // An unlit white wall keeps its colour whatever the light, so any change from white is due to
  // the fog.
  white.shader = "Unlit";
  const glm::vec4 nearWall = drawOne([&](Renderer& r) { r.drawMesh(wall, glm::translate(glm::mat4(1), {0, 0, 20}), white); }, f).at(640, 360);
  // At 99 the wall is still in front of the far clip at 100 and is not cut away. Its fog is just
  // short of full, hence the wider tolerance below.
  const glm::vec4 farWall = drawOne([&](Renderer& r) { r.drawMesh(wall, glm::translate(glm::mat4(1), {0, 0, 99}), white); }, f).at(640, 360);
  EXPECT_TRUE(near(nearWall, {1, 1, 1, 1}, 0.02f)) << "fog starts at 40 % of the far clip";
  EXPECT_TRUE(near(farWall, f.fogColor, 0.04f));
  renderer->releaseMesh(wall);
}

TEST_F(RenderGuiTest, MeshesOutOfViewAreCulledAndNotCounted) {
  const MeshId cube = renderer->uploadMesh(mesh::box());
  MaterialParams m;
  drawOne([&](Renderer& r) {
    for (int i = 0; i < 10; ++i) r.drawMesh(cube, glm::translate(glm::mat4(1), {i - 5.0f, 0, 10}), m);
    // The camera looks along +z from the origin, so these four cubes at z -10 to -13 are behind
    // it.
    for (int i = 0; i < 4; ++i) r.drawMesh(cube, glm::translate(glm::mat4(1), {0, 0, -10.0f - i}), m);
    r.drawMesh(MeshId{9999}, glm::mat4(1), m);  // unknown meshes are skipped
  });
  // Of 15 requests 10 are drawn and 4 culled. The unknown mesh appears in neither count.
  EXPECT_EQ(renderer->stats().meshesDrawn, 10);
  EXPECT_EQ(renderer->stats().meshDrawCalls, 1) << "ten alike cubes share one call";
  EXPECT_EQ(renderer->stats().culled, 4);
  renderer->releaseMesh(cube);
}

// The largest difference of any channel between two frames, in 1/255 steps.
int largestDifference(const Picture& a, const Picture& b) {
  // Returns 0 for equal frames. Only the bytes both pictures have are compared, so callers pass
  // frames of the same size.
  int most = 0;
  for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
    most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return most;
}

TEST_F(RenderGuiTest, AlikeMeshesShareACallAndLookAsWhenDrawnOneByOne) {
  const MeshId ground = renderer->uploadMesh(mesh::box({40, 0.2f, 40}));
  const MeshId cube = renderer->uploadMesh(mesh::box({0.8f, 0.8f, 0.8f}));
  const MeshId pane = renderer->uploadMesh(mesh::box({3, 3, 0.05f}));
  FrameSetup f;
  f.cameraPosition = {0, 4, -2};
  f.cameraRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.5f, 1)), glm::vec3(0, 1, 0));
  MaterialParams grass, red, glassA, glassB;
  grass.color = {0.3f, 0.7f, 0.3f, 1};
  red.color = {0.9f, 0.2f, 0.1f, 1};
  glassA.color = {0.2f, 0.4f, 1.0f, 0.5f};
  glassB.color = {1.0f, 0.9f, 0.2f, 0.4f};
  // Equal looks, but a parameter no shader reads keeps each draw apart: the frame drawn one by one.
  auto apart = [](MaterialParams m, int i) { return m.setFloat("_NotRead", float(i)); };
  auto scene = [&](bool alike) {
    return drawOne([&](Renderer& r) {
      r.drawMesh(ground, glm::translate(glm::mat4(1), {0, -1, 10}), grass);
      // Counts the cubes, 4 columns by 3 rows, from 0 to 11. It sets each cube's turn and, in the
      // one by one frame, its marker value.
      int n = 0;
      for (int x = -3; x <= 3; x += 2)
        for (int z = 6; z <= 12; z += 3) {
          const glm::mat4 at = glm::rotate(glm::translate(glm::mat4(1), {x, -0.5f, z}), 0.3f * float(n), {0, 1, 0});
          r.drawMesh(cube, at, alike ? red : apart(red, n));
          ++n;
        }
      // Blended panes far to near: two alike ones in a row, then another look, then the first look again.
      const float depths[] = {11, 10, 8, 6};
      const MaterialParams* looks[] = {&glassA, &glassA, &glassB, &glassA};
      // The markers start at 100 to stay clear of the cubes' 0 to 11. The panes cast no shadow,
      // which the count of 13 below confirms.
      for (int i = 0; i < 4; ++i)
        r.drawMesh(pane, glm::translate(glm::mat4(1), {0.6f * float(i) - 1, 0.5f, depths[i]}),
                   alike ? *looks[i] : apart(*looks[i], 100 + i), DrawFlags{false});
    }, f);
  };
  const Picture batched = scene(true);
  // The counters are copied, since drawing the second scene replaces those held by the renderer.
  const RenderStats together = renderer->stats();
  const Picture single = scene(false);
  const RenderStats alone = renderer->stats();
  EXPECT_LE(largestDifference(batched, single), 2) << "the same frame, shadows and blending included";
  // Ground, cubes, then the panes: the two neighbours share, the others cannot without breaking
  // the far-to-near order.
  EXPECT_EQ(together.meshDrawCalls, 1 + 1 + 3);
  // One ground, 12 cubes and 4 panes, each in a call of its own, make 17. The batched frame needs
  // 5 for the same 17 meshes.
  EXPECT_EQ(alone.meshDrawCalls, 1 + 12 + 4);
  EXPECT_EQ(together.meshesDrawn, alone.meshesDrawn);
  // Depth alone makes a shadow, so the shadow pass shares calls by mesh whatever the material.
  EXPECT_EQ(together.shadowDrawCalls, 2);
  EXPECT_EQ(alone.shadowDrawCalls, 2);
  // The ground and the 12 cubes.
  EXPECT_EQ(together.shadowsDrawn, 13);
  // The cubes cast their shadows on the ground: grass in the shade, far darker than in the sun.
  EXPECT_GT(countPixels(batched, {0, 0, 1280, 720}, [](glm::vec4 c) { return c.g > c.r * 1.5f && c.g < 0.4f; }), 200)
      << "shadows kept";
  renderer->releaseMesh(ground);
  renderer->releaseMesh(cube);
  renderer->releaseMesh(pane);
}

TEST_F(RenderGuiTest, TextsAndPanelsShareOneCallAndAFullPageStillShowsEveryText) {
  FrameSetup f;
  f.clearColor = {0, 0, 0, 1};
  const glm::vec4 white(1), panel(0.2f, 0.3f, 0.8f, 1);
  auto isWhite = [](glm::vec4 c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; };
  auto isPanel = [&](glm::vec4 c) { return near(c, panel); };
  // Rows of a panel with a label on it, as the menus draw them.
  auto rows = [&](Renderer& r) {
    for (int i = 0; i < 8; ++i) {
      const ScreenRect at{100, 40.0f + 80.0f * float(i), 400, 60};
      r.drawUiRect(at, panel);
      r.drawUiText("Row " + std::to_string(i), at, 32, white);
    }
  };
  const Picture menu = drawOne(rows, f);
  // Eight panels and eight labels alternate, so a single call is possible only if rects and glyphs
  // need no change of state between them.
  EXPECT_EQ(renderer->stats().uiDrawCalls, 1);
  for (int i = 0; i < 8; ++i) {
    // The label region surrounds the middle of the panel, which spans x 100 to 500. The edge
    // region near its left side must be free of glyphs.
    const Region label{250, 50 + 80 * i, 350, 90 + 80 * i}, edge{104, 44 + 80 * i, 130, 96 + 80 * i};
    EXPECT_GT(countPixels(menu, label, isWhite), 100) << "row " << i;
    EXPECT_EQ(countPixels(menu, edge, isPanel), area(edge)) << "row " << i;
  }

  // Far more texts in one frame than the page holds: the first and the last still show, and so
  // they do in the next frame, when the page has started afresh.
  auto crowded = [&](Renderer& r) {
    r.drawUiText("First", {20, 600, 300, 100}, 60, white, TextAlign::MiddleLeft);
    // Each text is different and so needs its own place on the page, yet at x 2000 they all lie
    // outside the 1280 wide frame.
    for (int i = 0; i < 200; ++i) r.drawUiText("Hidden text " + std::to_string(i), {2000, 0, 600, 100}, 40, white);
    r.drawUiText("Last", {900, 600, 300, 100}, 60, white, TextAlign::MiddleLeft);
  };
  for (int frame = 0; frame < 2; ++frame) {
    const Picture img = drawOne(crowded, f);
    EXPECT_GT(countPixels(img, {20, 610, 200, 690}, isWhite), 300) << "frame " << frame;
    EXPECT_GT(countPixels(img, {900, 610, 1060, 690}, isWhite), 300) << "frame " << frame;
    // "First" has its rect end at x 320 and "Last" has its rect begin at 900. White between them
    // would mean that a text showed the wrong part of the page.
    EXPECT_EQ(countPixels(img, {400, 600, 880, 700}, isWhite), 0) << "frame " << frame << ": nothing else shows";
  }
  const Picture again = drawOne(rows, f);
  // No difference at all is allowed, so glyphs placed again after the restart must give the very
  // same pixels.
  EXPECT_LE(largestDifference(menu, again), 0) << "the restarted page draws the rows as before";
}

TEST_F(RenderGuiTest, MissingFontSkipsTextWithOneLogLineAndDrawsTheRest) {
  // Fonts are chosen at init, so this test needs a renderer of its own beside the shared one.
  Renderer plain;
  RendererOptions o;
  o.regularFont = "/nonexistent/fonts/Missing.ttf";
  o.boldFont = "/nonexistent/fonts/Missing-Bold.ttf";
  ASSERT_TRUE(plain.init(1280, 720, o));
  for (int i = 0; i < 3; ++i) {
    plain.beginFrame(FrameSetup{.clearColor = {0, 0, 0, 1}});
    plain.drawUiRect({0, 0, 200, 100}, {0, 0, 1, 1});
    plain.drawUiText("LEVEL 3", {0, 0, 200, 100}, 40, {1, 1, 1, 1});
    plain.endFrame();
  }
  const Picture img = plain.readPixels();
  // All 20000 pixels keep the panel's blue, so the skipped text leaves no trace and does not stop
  // the rect beneath it.
  EXPECT_EQ(countPixels(img, {0, 0, 200, 100}, [](glm::vec4 c) { return near(c, {0, 0, 1, 1}); }), 200 * 100);
  std::size_t lines = 0;
  for (const auto& line : log::lines()) lines += line.find("font missing") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  // Without a font the measured size is zero, which layout code has to be able to take.
  EXPECT_EQ(plain.measureText("LEVEL 3", 40), glm::vec2(0));
}

TEST_F(RenderGuiTest, TextureLibraryMakesEachNameOnce) {
  TextureLibrary lib(*renderer);
  const TextureId a = lib.get("wood");
  EXPECT_TRUE(a);
  EXPECT_EQ(lib.get("wood"), a);
  // An unknown name gives an empty id. Asking twice shows that the miss is remembered, since one
  // warning is expected.
  EXPECT_FALSE(lib.get("velvet"));
  EXPECT_FALSE(lib.get("velvet"));
  std::size_t warnings = 0;
  for (const auto& line : log::lines()) warnings += line.find("velvet") != std::string::npos;
  EXPECT_EQ(warnings, 1u);
}

}  // namespace
}  // namespace bd
