// SPDX-License-Identifier: Apache-2.0
// What works without a display: the window refuses cleanly, the renderer stays inert, size
// arguments parse, and text with a missing font is skipped with one log line.
#include <gtest/gtest.h>

#include <SDL2/SDL_timer.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/render/font_cache.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace bd {
namespace {

// Rows for rejected text leave out width and height, which are then zero; the test does not
// compare against them when ok is false.
struct SizeCase {
  const char* text;
  bool ok;
  int width, height;
};

class WindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTest, Parses) {
  const auto& c = GetParam();
  // The starting values 11 and 22 match no size in the table, so a failed parse that wrote to its
  // outputs would show. For "1280x" both must still be 11 and 22 afterwards.
  int w = 11, h = 22;
  EXPECT_EQ(parseWindowSize(c.text, w, h), c.ok) << c.text;
  EXPECT_EQ(w, c.ok ? c.width : 11);
  EXPECT_EQ(h, c.ok ? c.height : 22);
}

// Upper-case X counts as a separator too. 10x10 and 99999x720 are well formed but refused, so the
// parser checks a range as well as the syntax.
INSTANTIATE_TEST_SUITE_P(Texts, WindowSizeTest,
                         ::testing::Values(SizeCase{"1280x720", true, 1280, 720}, SizeCase{"800X600", true, 800, 600},
                                           SizeCase{"1920x1080", true, 1920, 1080}, SizeCase{"x720", false},
                                           SizeCase{"1280x", false}, SizeCase{"1280*720", false},
                                           SizeCase{"12a0x720", false}, SizeCase{"-1280x720", false},
                                           SizeCase{"10x10", false}, SizeCase{"99999x720", false},
                                           SizeCase{"", false}));

TEST(WindowArguments, TakesBothSpellingsAndKeepsDefaultsOnBadSizes) {
  log::setEcho(false);
  WindowOptions a;
  // The size stands between other arguments, so the scan has to find it away from the start of the
  // list.
  applyWindowArguments({"busdrive", "--window", "1024x576", "--headless"}, a);
  EXPECT_EQ(a.width, 1024);
  EXPECT_EQ(a.height, 576);
  WindowOptions b;
  applyWindowArguments({"--window=640x360"}, b);
  EXPECT_EQ(b.width, 640);
  // Emptied here so that the line matched at the end can come from the "huge" call alone.
  log::clearMemory();
  WindowOptions c;
  applyWindowArguments({"--window", "huge"}, c);
  EXPECT_EQ(c.width, 1280);
  EXPECT_EQ(c.height, 720);
  EXPECT_TRUE(log::contains("is not WIDTHxHEIGHT"));
}

TEST(Headless, WindowWithoutADisplayFailsWithAClearMessage) {
  log::setEcho(false);
  log::clearMemory();
  // With both display variables gone and SDL held to x11, SDL cannot pick Wayland or a dummy
  // driver instead, so create() fails on a desktop machine too.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Window w;
  EXPECT_FALSE(w.create());
  EXPECT_FALSE(w.isOpen());
  EXPECT_TRUE(log::contains("no display"));
  // Calls on the closed window do nothing.
  w.swap();
  w.toggleFullscreen();
  // Starting at -1 shows that drawableSize() writes zeros for a closed window rather than leaving
  // its outputs alone.
  int width = -1, height = -1;
  w.drawableSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

TEST(Headless, RendererWithoutAContextRefusesAndStaysInert) {
  log::setEcho(false);
  log::clearMemory();
  Renderer r;
  EXPECT_FALSE(r.init(1280, 720));
  EXPECT_TRUE(log::contains("OpenGL 3.3"));
  EXPECT_FALSE(r.ready());
  EXPECT_FALSE(r.uploadMesh(mesh::box()));
  // A whole frame runs after the failed init. The draw count of zero below shows that the mesh and
  // text calls were dropped, not queued or counted.
  r.beginFrame({});
  r.drawMesh(MeshId{1}, glm::mat4(1), {});
  r.drawUiText("hello", {0, 0, 100, 20}, 16, glm::vec4(1));
  r.endFrame();
  EXPECT_EQ(r.stats().drawCalls, 0);
  EXPECT_TRUE(r.readPixels().empty());
  EXPECT_FALSE(r.saveScreenshot("/tmp/busdrive-never-written.png"));
}

TEST(Fonts, MissingFontIsReportedOnceAndTextSkipped) {
  log::setEcho(false);
  log::clearMemory();
  FontCache fonts("/nonexistent/NoSuchFont.ttf", "/nonexistent/NoSuchFont-Bold.ttf");
  // Two texts at two sizes, then measure() and available(), all ask for the same regular font. The
  // report must be kept per font, since one per text or size would log several lines.
  EXPECT_TRUE(fonts.render("Level 1", 24, false, 0, TextAlign::MiddleCenter).empty());
  EXPECT_TRUE(fonts.render("Level 2", 32, false, 0, TextAlign::MiddleCenter).empty());
  EXPECT_EQ(fonts.measure("Level 1", 24, false), glm::ivec2(0));
  EXPECT_FALSE(fonts.available(false));
  std::size_t missing = 0;
  // The comparison adds 1 for a matching line and 0 otherwise.
  for (const auto& line : log::lines()) missing += line.find("font missing") != std::string::npos;
  EXPECT_EQ(missing, 1u) << "one line for the regular font, however often it is asked for";
}

TEST(Fonts, DejaVuSetsTextIntoWhiteOnTransparent) {
  // The paths come from the default renderer options, so the test follows those defaults if they
  // change.
  FontCache fonts(RendererOptions{}.regularFont, RendererOptions{}.boldFont);
  if (!fonts.available(false)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const Picture one = fonts.render("Busdrive", 32, false, 0, TextAlign::MiddleLeft);
  ASSERT_FALSE(one.empty());
  int ink = 0;
  for (int y = 0; y < one.height; ++y)
    for (int x = 0; x < one.width; ++x) {
      const glm::vec4 c = one.at(x, y);
      // Pixels at half opacity or less are left out of the count and the colour check. Red stands
      // in for all three colour channels.
      if (c.a > 0.5f) {
        ++ink;
        EXPECT_GT(c.r, 0.9f);
      }
    }
  EXPECT_GT(ink, 100);
  // Bold is wider; wrapping at a narrow width makes more lines.
  EXPECT_GT(fonts.measure("Busdrive", 32, true).x, fonts.measure("Busdrive", 32, false).x);
  // The fourth argument is the wrap width in pixels, and 0 in the earlier calls sets one line. A
  // height over 1.5 times that of the single line needs at least a second line.
  const Picture wrapped = fonts.render("Busdrive goes far", 32, false, 120, TextAlign::MiddleCenter);
  EXPECT_GT(wrapped.height, one.height * 1.5);
  EXPECT_LE(wrapped.width, 120);
}

}  // namespace
}  // namespace bd

namespace bd {
namespace {

TEST(FramePacer, MeasuresRealTimeAndCapsStalls) {
  FramePacer pacer;
  EXPECT_DOUBLE_EQ(pacer.tick(), 0.0) << "no previous frame yet";
  SDL_Delay(20);
  const double dt = pacer.tick();
  // The lower bound is 5 ms under the delay to allow for timer error; the upper one is the cap
  // itself, which a normal frame must stay below.
  EXPECT_GE(dt, 0.015);
  EXPECT_LT(dt, 0.25);
  // 300 ms is beyond the 0.25 s cap, so the result is exact however long the delay really took.
  SDL_Delay(300);
  EXPECT_DOUBLE_EQ(pacer.tick(), 0.25) << "a stall is capped";
  // Held to 100 frames a second, a frame lasts at least 10 ms.
  FramePacer capped(100);
  // The first tick() sets the start time, wait() sits out the rest of the 10 ms, and the next
  // tick() measures it. The bound of 9.5 ms leaves half a millisecond for timer error.
  capped.tick();
  capped.wait();
  EXPECT_GE(capped.tick(), 0.0095);
}

}  // namespace
}  // namespace bd
