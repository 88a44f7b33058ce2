// SPDX-License-Identifier: Apache-2.0
// Camera matrices in the game's world (x right, y up, z forward), cubemap face directions and the
// generated textures and skies.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <set>

#include "platform/render/camera_math.h"
#include "platform/render/generated_art.h"
#include "../support/picture_checks.h"

namespace bd {
namespace {

glm::vec3 project(const glm::mat4& viewProj, glm::vec3 p) {
  const glm::vec4 c = viewProj * glm::vec4(p, 1);
  return glm::vec3(c) / c.w;
}

TEST(CameraMath, IdentityCameraLooksAlongPlusZWithXRightAndYUp) {
  const glm::mat4 vp = cameraProjection(60, 16.0f / 9.0f, 0.3f, 100) * cameraView({0, 0, 0}, glm::quat(1, 0, 0, 0));
  const glm::vec3 ahead = project(vp, {0, 0, 10});
  EXPECT_NEAR(ahead.x, 0, 1e-5f);
  EXPECT_NEAR(ahead.y, 0, 1e-5f);
  EXPECT_GT(ahead.z, -1);
  EXPECT_LT(ahead.z, 1);
  EXPECT_GT(project(vp, {1, 0, 10}).x, 0.0f);
  EXPECT_GT(project(vp, {0, 1, 10}).y, 0.0f);
  // Behind the camera and past the far clip fall outside the depth range.
  EXPECT_GT(project(vp, {0, 0, 200}).z, 1.0f);
}

TEST(CameraMath, TurnedCameraFollowsItsRotation) {
  // Yaw 90 degrees about +y turns +z forward onto +x.
  const glm::quat yaw = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  ASSERT_NEAR(glm::length(yaw * glm::vec3(0, 0, 1) - glm::vec3(1, 0, 0)), 0, 1e-5f);
  const glm::mat4 vp = cameraProjection(60, 16.0f / 9.0f, 0.3f, 100) * cameraView({5, 2, 0}, yaw);
  const glm::vec3 ahead = project(vp, {15, 2, 0});
  EXPECT_NEAR(ahead.x, 0, 1e-5f);
  EXPECT_NEAR(ahead.y, 0, 1e-5f);
  // The camera's right is now -z.
  EXPECT_GT(project(vp, {15, 2, -1}).x, 0.0f);
}

TEST(CameraMath, FrustumKeepsWhatIsInViewOnly) {
  const glm::mat4 vp = cameraProjection(60, 16.0f / 9.0f, 0.3f, 100) * cameraView({0, 0, 0}, glm::quat(1, 0, 0, 0));
  const auto planes = frustumPlanes(vp);
  EXPECT_TRUE(sphereInFrustum(planes, {0, 0, 50}, 1));
  EXPECT_FALSE(sphereInFrustum(planes, {0, 0, -5}, 1));   // behind
  EXPECT_FALSE(sphereInFrustum(planes, {0, 0, 150}, 1));  // past the far clip
  EXPECT_FALSE(sphereInFrustum(planes, {200, 0, 20}, 1));
  EXPECT_TRUE(sphereInFrustum(planes, {0, 0, -5}, 6));    // big enough to reach into view
}

TEST(CubeFaces, DirectionsAndLookupsAgree) {
  for (int face = 0; face < 6; ++face) {
    for (float s : {0.1f, 0.5f, 0.83f}) {
      for (float t : {0.2f, 0.5f, 0.9f}) {
        float s2 = -1, t2 = -1;
        EXPECT_EQ(cubeFaceOf(cubeFaceDirection(face, s, t), s2, t2), face);
        EXPECT_NEAR(s2, s, 1e-5f);
        EXPECT_NEAR(t2, t, 1e-5f);
      }
    }
  }
  // The centres of the faces point along the axes in the GPU's order.
  const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) EXPECT_NEAR(glm::length(cubeFaceDirection(f, 0.5f, 0.5f) - axes[f]), 0, 1e-6f);
  // The first row of the side faces is their top (t grows downwards on the sides).
  EXPECT_GT(cubeFaceDirection(4, 0.5f, 0.01f).y, 0.6f);
  EXPECT_LT(cubeFaceDirection(0, 0.5f, 0.99f).y, -0.6f);
}

TEST(GeneratedArt, EveryTextureIsMadeAndTheyDiffer) {
  std::set<std::vector<std::uint8_t>> seen;
  for (const auto& name : art::textureNames()) {
    Picture img;
    ASSERT_TRUE(art::makeTexture(name, img)) << name;
    EXPECT_FALSE(img.empty());
    EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width * img.height * 4));
    EXPECT_TRUE(seen.insert(img.rgba).second) << name << " repeats another texture";
  }
  Picture none;
  EXPECT_FALSE(art::makeTexture("marble", none));
  EXPECT_TRUE(none.empty());
}

TEST(GeneratedArt, TexturesLookLikeTheirNames) {
  Picture grass, asphalt, checker, stars;
  art::makeTexture("grass", grass);
  art::makeTexture("asphalt", asphalt);
  art::makeTexture("checker", checker);
  art::makeTexture("stars", stars);
  const glm::vec4 g = test::mean(grass, {0, 0, grass.width, grass.height});
  EXPECT_GT(g.g, g.r * 1.3f);
  EXPECT_GT(g.g, g.b * 1.3f);
  // Asphalt: dark grey in the lane, a bright line at its edges.
  const glm::vec4 lane = test::mean(asphalt, {50, 0, 60, asphalt.height});
  EXPECT_LT(lane.r, 0.45f);
  EXPECT_NEAR(lane.r, lane.b, 0.05f);
  const int edgeX = static_cast<int>(0.05f * asphalt.width);
  EXPECT_GT(test::mean(asphalt, {edgeX, 0, edgeX + 1, asphalt.height}).r, 0.7f);
  // Checker squares alternate.
  EXPECT_GT(std::abs(checker.at(5, 5).r - checker.at(5 + checker.width / 8, 5).r), 0.4f);
  // A star field is mostly dark with a few bright points.
  int bright = 0;
  for (int y = 0; y < stars.height; ++y)
    for (int x = 0; x < stars.width; ++x) bright += stars.at(x, y).r > 0.45f;
  EXPECT_GT(bright, 50);
  EXPECT_LT(bright, stars.width * stars.height / 20);
}

TEST(GeneratedArt, TilingTexturesJoinAtTheirEdges) {
  for (const char* name : {"grass", "concrete"}) {
    Picture img;
    art::makeTexture(name, img);
    float jump = 0, inner = 0;
    for (int y = 0; y < img.height; ++y) {
      jump += std::abs(img.at(img.width - 1, y).g - img.at(0, y).g);
      inner += std::abs(img.at(img.width / 2, y).g - img.at(img.width / 2 + 1, y).g);
    }
    // Across the seam the picture changes no more than between two neighbouring columns inside.
    EXPECT_LT(jump, inner * 2.0f + 1.0f) << name;
  }
}

// Colour of a sky looking in a direction.
glm::vec4 skyAt(const CubemapPicture& c, glm::vec3 d) {
  float s, t;
  const int f = cubeFaceOf(glm::normalize(d), s, t);
  const Picture& img = c.faces[static_cast<std::size_t>(f)];
  return img.at(std::min(static_cast<int>(s * c.size), c.size - 1), std::min(static_cast<int>(t * c.size), c.size - 1));
}

TEST(GeneratedArt, SkiesAreDistinctAndLookTheirPart) {
  std::map<std::string, CubemapPicture> skies;
  for (const auto& name : art::skyNames()) {
    ASSERT_TRUE(art::makeSky(name, skies[name], 64)) << name;
    EXPECT_EQ(skies[name].size, 64);
  }
  const auto& day = skies["sky_day"];
  const glm::vec4 zenith = skyAt(day, {0.01f, 1, 0.01f});
  EXPECT_GT(zenith.b, zenith.r + 0.2f);  // blue overhead
  const glm::vec4 dusk = skyAt(skies["sky_dusk"], {0.3f, 0.05f, -1});
  EXPECT_GT(dusk.r, dusk.b);  // warm at the horizon
  const glm::vec4 nightTop = skyAt(skies["sky_night_city"], {0.2f, 1, 0.3f});
  EXPECT_LT(nightTop.r + nightTop.g + nightTop.b, 0.6f);
  EXPECT_GT(nightTop.b, nightTop.r);
  // The night sky has lit windows just above the horizon: warm bright pixels.
  int windows = 0, bright = 0;
  const CubemapPicture& night = skies["sky_night_city"];
  const CubemapPicture& space = skies["sky_space"];
  for (int f = 0; f < 6; ++f) {
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const glm::vec4 n = night.faces[static_cast<std::size_t>(f)].at(x, y);
        windows += n.r > 0.6f && n.g > 0.45f && n.b < n.r;
        const glm::vec4 sp = space.faces[static_cast<std::size_t>(f)].at(x, y);
        bright += sp.r + sp.g + sp.b > 1.5f;
      }
    }
  }
  EXPECT_GT(windows, 10);
  EXPECT_GT(bright, 10);  // stars
  glm::vec4 spaceMean(0);
  for (const auto& face : space.faces) spaceMean += test::mean(face, {0, 0, 64, 64}) / 6.0f;
  EXPECT_LT(spaceMean.r + spaceMean.g + spaceMean.b, 0.45f);  // mostly black
  // No two skies look alike: pixel by pixel they differ clearly.
  for (const auto& [a, ca] : skies) {
    for (const auto& [b, cb] : skies) {
      if (a >= b) continue;
      double diff = 0;
      for (std::size_t f = 0; f < 6; ++f)
        for (std::size_t i = 0; i < ca.faces[f].rgba.size(); ++i)
          diff += std::abs(ca.faces[f].rgba[i] - cb.faces[f].rgba[i]) / 255.0;
      EXPECT_GT(diff / (6.0 * ca.faces[0].rgba.size()), 0.03) << a << " and " << b;
    }
  }
  CubemapPicture none;
  EXPECT_FALSE(art::makeSky("sky_mars", none));
}

TEST(GeneratedArt, SkyFacesMeetWithoutSeams) {
  // Stepping one pixel across a face's edge (onto the neighbouring face) changes the colour no
  // more than stepping one pixel inside the face does: the faces are laid out as they are looked up.
  for (const char* name : {"sky_day", "sky_dusk"}) {
    CubemapPicture sky;
    art::makeSky(name, sky, 64);
    const float px = 1.0f / 64.0f;
    double across = 0, inside = 0;
    for (int f = 0; f < 6; ++f) {
      for (int i = 0; i < 64; ++i) {
        const float along = (static_cast<float>(i) + 0.5f) * px;
        const std::pair<glm::vec2, glm::vec2> edges[4] = {
            {{1 - 0.5f * px, along}, {1 - 1.5f * px, along}}, {{0.5f * px, along}, {1.5f * px, along}},
            {{along, 1 - 0.5f * px}, {along, 1 - 1.5f * px}}, {{along, 0.5f * px}, {along, 1.5f * px}}};
        for (const auto& [edge, inner] : edges) {
          const glm::vec3 d1 = cubeFaceDirection(f, edge.x, edge.y), d2 = cubeFaceDirection(f, inner.x, inner.y);
          const glm::vec4 c1 = skyAt(sky, d1), c2 = skyAt(sky, d2), over = skyAt(sky, glm::normalize(d1 * 2.0f - d2));
          across += glm::length(glm::vec3(over - c1));
          inside += glm::length(glm::vec3(c1 - c2));
        }
      }
    }
    EXPECT_LT(across, inside * 2.0 + 1.0) << name;
  }
}

}  // namespace
}  // namespace bd
