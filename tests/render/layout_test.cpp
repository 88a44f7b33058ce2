// SPDX-License-Identifier: Apache-2.0
// The letterbox mapping between window pixels and the 1280x720 reference layout, and the geometry
// of filled UI images.
#include <gtest/gtest.h>

#include "platform/render/letterbox.h"
#include "platform/render/ui_geometry.h"

namespace bd {
namespace {

// The expected view rectangle is in window pixels, and scale is the number of window pixels per
// reference unit.
struct LetterboxCase {
  int width, height;
  float viewX, viewY, viewW, viewH, scale;
};

class LetterboxTest : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxTest, FitsTheReferenceLayoutKeepingItsAspect) {
  const auto& c = GetParam();
  // The smaller of the two ratios sets the scale. For 1024x768 these are 1024 / 1280 = 0.8 and 768
  // / 720 = 1.07, so 0.8 wins; the view is 720 x 0.8 = 576 high and each bar is (768 - 576) / 2 =
  // 96.
  const Letterbox b = computeLetterbox(c.width, c.height);
  EXPECT_FLOAT_EQ(b.viewX, c.viewX);
  EXPECT_FLOAT_EQ(b.viewY, c.viewY);
  EXPECT_FLOAT_EQ(b.viewWidth, c.viewW);
  EXPECT_FLOAT_EQ(b.viewHeight, c.viewH);
  EXPECT_FLOAT_EQ(b.scale, c.scale);
  // The reference corners land on the view's corners and come back.
  const glm::vec2 tl = b.referenceToWindow({0, 0}), br = b.referenceToWindow({1280, 720});
  EXPECT_FLOAT_EQ(tl.x, c.viewX);
  EXPECT_FLOAT_EQ(tl.y, c.viewY);
  EXPECT_FLOAT_EQ(br.x, c.viewX + c.viewW);
  EXPECT_FLOAT_EQ(br.y, c.viewY + c.viewH);
  // A point with fractions, away from the centre, shows that neither direction rounds to whole
  // pixels, which would break the 0.001 tolerance.
  const glm::vec2 back = b.windowToReference(b.referenceToWindow({321.5f, 654.25f}));
  EXPECT_NEAR(back.x, 321.5f, 1e-3f);
  EXPECT_NEAR(back.y, 654.25f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, LetterboxTest,
                         ::testing::Values(LetterboxCase{1280, 720, 0, 0, 1280, 720, 1},
                                           LetterboxCase{640, 360, 0, 0, 640, 360, 0.5f},
                                           // Wider than 16:9: bars left and right.
                                           LetterboxCase{2000, 720, 360, 0, 1280, 720, 1},
                                           // Taller (a 4:3 tablet): bars top and bottom.
                                           LetterboxCase{1024, 768, 0, 96, 1024, 576, 0.8f},
                                           LetterboxCase{1920, 1080, 0, 0, 1920, 1080, 1.5f}));

TEST(Letterbox, BarsAreOutsideTheViewAndMapOutsideTheReference) {
  // The view spans y 96 to 672 in this window, so 50 and 700 fall in the bars.
  const Letterbox b = computeLetterbox(1024, 768);
  EXPECT_FALSE(b.containsWindowPixel({500, 50}));   // top bar
  EXPECT_FALSE(b.containsWindowPixel({500, 700}));  // bottom bar
  EXPECT_TRUE(b.containsWindowPixel({500, 384}));
  // Points in the bars are not clamped: (50 - 96) / 0.8 = -57.5 and (700 - 96) / 0.8 = 755.
  // Clamping would make a touch on a bar look like one on the layout's edge.
  EXPECT_LT(b.windowToReference({500, 50}).y, 0.0f);
  EXPECT_GT(b.windowToReference({500, 700}).y, 720.0f);
  const glm::vec2 centre = b.windowToReference({512, 384});
  EXPECT_FLOAT_EQ(centre.x, 640);
  EXPECT_FLOAT_EQ(centre.y, 360);
}

TEST(Letterbox, DegenerateWindowFallsBackToReference) {
  // One bad dimension is enough for the fallback. A scale of zero or less would make
  // windowToReference() divide by zero or mirror the layout.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{-5, 720}, std::pair{1280, 0}}) {
    const Letterbox b = computeLetterbox(w, h);
    EXPECT_FLOAT_EQ(b.scale, 1);
    EXPECT_FLOAT_EQ(b.viewWidth, 1280);
  }
}

// The area is a fraction of the unit square. It cannot tell the left half from the right, so the
// sample points fix which part is shown.
struct FillCase {
  const char* name;
  Fill fill;
  float area;
  std::vector<glm::vec2> inside;
  std::vector<glm::vec2> outside;
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, CoversTheShownPartOnly) {
  const auto& c = GetParam();
  const auto tris = buildFillTriangles(c.fill);
  // The result is a plain list with three corners per triangle. An empty list passes as well,
  // which suits a fill of zero.
  EXPECT_EQ(tris.size() % 3, 0u);
  EXPECT_NEAR(trianglesArea(tris), c.area, 1e-4f);
  for (auto p : c.inside) EXPECT_TRUE(trianglesContain(tris, p)) << c.name << " misses " << p.x << "," << p.y;
  for (auto p : c.outside) EXPECT_FALSE(trianglesContain(tris, p)) << c.name << " covers " << p.x << "," << p.y;
  // Radial fills must be cut off at the rectangle's edges. A fan with corners on a circle would
  // either stick out of the square or miss its corners.
  for (auto p : tris) {
    EXPECT_GE(p.x, -1e-5f);
    EXPECT_LE(p.x, 1 + 1e-5f);
    EXPECT_GE(p.y, -1e-5f);
    EXPECT_LE(p.y, 1 + 1e-5f);
  }
}

// The unit square is the rect, top-left (0, 0), y down.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FillTest,
    ::testing::Values(
        FillCase{"none", {FillShape::None, 0, 0.2f}, 1, {{0.9f, 0.9f}}, {}},
        FillCase{"horizontal 0", {FillShape::Horizontal, 0, 0}, 0, {}, {{0.01f, 0.5f}}},
        FillCase{"horizontal half from left", {FillShape::Horizontal, 0, 0.5f}, 0.5f, {{0.25f, 0.5f}}, {{0.75f, 0.5f}}},
        FillCase{"horizontal half from right", {FillShape::Horizontal, 1, 0.5f}, 0.5f, {{0.75f, 0.5f}}, {{0.25f, 0.5f}}},
        FillCase{"horizontal 1", {FillShape::Horizontal, 0, 1}, 1, {{0.99f, 0.5f}}, {}},
        FillCase{"horizontal above 1 clamps", {FillShape::Horizontal, 0, 1.7f}, 1, {{0.99f, 0.5f}}, {}},
        FillCase{"horizontal below 0 clamps", {FillShape::Horizontal, 0, -0.4f}, 0, {}, {{0.01f, 0.5f}}},
        FillCase{"vertical half from bottom", {FillShape::Vertical, 0, 0.5f}, 0.5f, {{0.5f, 0.75f}}, {{0.5f, 0.25f}}},
        FillCase{"vertical half from top", {FillShape::Vertical, 1, 0.5f}, 0.5f, {{0.5f, 0.25f}}, {{0.5f, 0.75f}}},
        FillCase{"radial 0", {FillShape::Radial360, 0, 0}, 0, {}, {{0.5f, 0.9f}}},
        // From the bottom, clockwise on screen: bottom -> left -> top, so the left half shows.
        FillCase{"radial half from bottom", {FillShape::Radial360, 0, 0.5f}, 0.5f, {{0.2f, 0.5f}, {0.1f, 0.1f}}, {{0.8f, 0.5f}}},
        FillCase{"radial half from bottom anticlockwise", {FillShape::Radial360, 0, 0.5f, false}, 0.5f, {{0.8f, 0.5f}}, {{0.2f, 0.5f}}},
        FillCase{"radial quarter from top", {FillShape::Radial360, 2, 0.25f}, 0.25f, {{0.8f, 0.2f}}, {{0.2f, 0.2f}, {0.8f, 0.8f}}},
        FillCase{"radial eighth from bottom", {FillShape::Radial360, 0, 0.125f}, 0.125f, {{0.3f, 0.9f}}, {{0.7f, 0.9f}, {0.1f, 0.4f}}},
        FillCase{"radial 1", {FillShape::Radial360, 0, 1}, 1, {{0.01f, 0.01f}, {0.99f, 0.99f}}, {}},
        FillCase{"radial above 1 clamps", {FillShape::Radial360, 3, 5}, 1, {{0.99f, 0.01f}}, {}},
        FillCase{"radial not a number shows nothing", {FillShape::Radial360, 0, std::numeric_limits<float>::quiet_NaN()}, 0, {}, {{0.5f, 0.9f}}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "radial 0" becomes
      // "radial_0". Names must remain different from each other after this replacement.
      std::string n = info.param.name;
      // The cast is needed because std::isalnum is undefined for negative char values.
      for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Fill, RadialAreaGrowsWithTheAmount) {
  float previous = 0;
  for (int i = 1; i <= 20; ++i) {
    // Twenty steps of 5% from origin 1. The swept edge passes the corners of the square on the
    // way, where the outline gains a point; a corner left out or added too early could make the
    // area stall or jump.
    const float area = trianglesArea(buildFillTriangles({FillShape::Radial360, 1, i / 20.0f}));
    EXPECT_GT(area, previous);
    previous = area;
  }
  // The last step is 20 / 20, a full turn, which must fill the whole square and not leave a gap
  // where start and end meet.
  EXPECT_NEAR(previous, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace bd
