// SPDX-License-Identifier: Apache-2.0
// Mesh and material mapping from the render model to the renderer, without a GL context.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <map>

#include "platform/render/scene/scene_mapping.h"
#include "platform/render/scene/scene_renderer.h"

namespace bd {
namespace {

// The corners start inverted, so the first point folded in replaces both. A mesh without positions
// keeps lo at 1e30 and hi at -1e30, which cannot match an expected box.
struct Bounds {
  glm::vec3 lo{1e30f}, hi{-1e30f};
};

// Minimum and maximum are taken per axis, so a returned corner need not be a vertex of the mesh;
// on a sphere it never is.
Bounds boundsOf(const MeshData& m) {
  Bounds b;
  for (const auto& p : m.positions) {
    b.lo = glm::min(b.lo, p);
    b.hi = glm::max(b.hi, p);
  }
  return b;
}

// Uses the non-fatal EXPECT form, so one failing call reports each axis that is off, labelled with
// the corner's name.
void expectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

struct ShapeCase {
  const char* name;
  MeshKind kind;
  glm::vec3 size;
  int steps;
  glm::vec3 lo, hi;  // expected bounds in the object's space
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

// Validity and a non-zero triangle count are asserted first, because the bounds and the normal
// loop say nothing useful about an empty mesh.
TEST_P(MeshShapes, FillTheirSizeAroundTheDocumentedOrigin) {
  const ShapeCase& c = GetParam();
  const MeshData m = buildMesh(c.kind, c.size, c.steps);
  ASSERT_TRUE(m.valid());
  ASSERT_GT(m.triangleCount(), 0u);
  const Bounds b = boundsOf(m);
  expectNear(b.lo, c.lo, "lowest corner");
  expectNear(b.hi, c.hi, "highest corner");
  for (const auto& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
}

// The rows pin down where each kind puts its origin. Box, cylinder and sphere are centred, so a
// box of size (2, 4, 6) spans ±1, ±2, ±3. The wedge is centred in x and z but stands on y = 0, and
// the stairs also begin at z = 0 and run to z = 5. The plane has no height. The names become test
// name suffixes, so gtest needs them unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MeshShapes,
    ::testing::Values(
        ShapeCase{"box", MeshKind::Box, {2, 4, 6}, 8, {-1, -2, -3}, {1, 2, 3}},
        ShapeCase{"wedge", MeshKind::Wedge, {4, 2, 10}, 8, {-2, 0, -5}, {2, 2, 5}},
        ShapeCase{"cylinder", MeshKind::Cylinder, {2, 3, 4}, 8, {-1, -1.5f, -2}, {1, 1.5f, 2}},
        ShapeCase{"sphere", MeshKind::Sphere, {3, 3, 3}, 8, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}},
        ShapeCase{"plane", MeshKind::Plane, {20, 0, 30}, 8, {-10, 0, -15}, {10, 0, 15}},
        ShapeCase{"stairs", MeshKind::Stairs, {3, 2, 5}, 4, {-1.5f, 0, 0}, {1.5f, 2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshMapping, StairsHaveTheirStepCount) {
  // Each step adds the same closed block, so the triangle count grows in step with the steps.
  const auto t2 = buildMesh(MeshKind::Stairs, {3, 2, 5}, 2).triangleCount();
  const auto t4 = buildMesh(MeshKind::Stairs, {3, 2, 5}, 4).triangleCount();
  EXPECT_EQ(t4, 2 * t2);
  // Zero steps must give as many triangles as one step, not an empty mesh.
  EXPECT_EQ(buildMesh(MeshKind::Stairs, {3, 2, 5}, 0).triangleCount(),
            buildMesh(MeshKind::Stairs, {3, 2, 5}, 1).triangleCount());
}

// Scaling a unit sphere's normals along with its positions is wrong once the axes differ. With
// half sizes (1, 0.5, 4), the surface point (0.6, 0.4, 0) has its normal along (0.6, 1.6, 0). The
// direction of the point itself has a dot product of only about 0.81 with that, well short of the
// 0.999 asked for below.
TEST(MeshMapping, StretchedRoundShapesKeepNormalsOutOfTheSurface) {
  const glm::vec3 size(2, 1, 8);
  const MeshData m = buildMesh(MeshKind::Sphere, size, 0);
  // Without this, an empty mesh would pass, since the loop would have nothing to check.
  ASSERT_FALSE(m.positions.empty());
  const glm::vec3 half = size * 0.5f;
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    // The outward normal of an ellipsoid points along p / half².
    const glm::vec3 g = m.positions[i] / (half * half);
    // Normalizing a zero vector gives NaN. On this surface the length of g is at least 4 / 16 =
    // 0.25, so the skip cannot hide a real surface vertex.
    if (glm::length(g) < 1e-4f) continue;
    ASSERT_GT(glm::dot(glm::normalize(g), m.normals[i]), 0.999f) << "vertex " << i;
  }
}

TEST(MeshMapping, NothingIsBuiltForNoMeshOrAnEmptySize) {
  EXPECT_TRUE(buildMesh(MeshKind::None, {1, 1, 1}, 8).positions.empty());
  // One axis at a time is zero, negative or NaN. The NaN case matters because every ordered
  // comparison with NaN is false, so a plain "size <= 0" test would let it through.
  for (const glm::vec3& s : {glm::vec3(0, 1, 1), glm::vec3(1, 0, 1), glm::vec3(1, 1, -2), glm::vec3(NAN, 1, 1)})
    EXPECT_TRUE(buildMesh(MeshKind::Box, s, 8).positions.empty());
  // A plane may have zero height, as in the shape table; here it is the zero width that leaves
  // nothing to build.
  EXPECT_TRUE(buildMesh(MeshKind::Plane, {0, 0, 4}, 8).positions.empty());
}

// Hands out a handle per name and remembers what it was asked for.
class FakeTextures : public TextureResolver {
 public:
  TextureId resolve(const std::shared_ptr<TextureAsset>& asset) override {
    // A null asset gets the default handle and leaves no trace in either container, so an empty
    // `asked` means that no real texture was requested.
    if (!asset) return {};
    asked.push_back(asset->name);
    // Handles count up from 1, which keeps them apart from the default one. For a name already
    // present, emplace inserts nothing and the first handle is returned again.
    auto [it, fresh] = ids.emplace(asset->name, TextureId{static_cast<std::uint32_t>(ids.size() + 1)});
    return it->second;
  }
  std::map<std::string, TextureId> ids;
  // Holds one entry per request, repeats included, whereas `ids` holds one per name.
  std::vector<std::string> asked;
};

// The main colour and main texture move into fields of their own, while other properties travel
// under their names. The tint multiplies per channel: (0.5, 0.8, 1.0) times 0.5 gives (0.25, 0.4,
// 0.5).
TEST(MaterialMapping, CarriesEveryPropertyAndMultipliesTheTint) {
  Material m("Road");
  m.setShader("Track/City");
  m.setColor("_Color", Color(0.5f, 0.8f, 1.0f, 1.0f));
  m.setColor("_LineColor", Color(1, 1, 0, 1));
  m.setFloat("_Tiling", 4);
  m.setTexture("_MainTex", std::make_shared<Texture2D>("asphalt"));
  m.setTexture("_DetailTex", std::make_shared<Texture2D>("grass"));
  m.enableKeyword("_EMISSION");
  FakeTextures tex;
  const MaterialParams p = materialParams(&m, {0.5f, 0.5f, 0.5f, 1}, tex);
  EXPECT_EQ(p.shader, "Track/City");
  EXPECT_FLOAT_EQ(p.color.r, 0.25f);
  EXPECT_FLOAT_EQ(p.color.g, 0.4f);
  EXPECT_FLOAT_EQ(p.color.b, 0.5f);
  EXPECT_EQ(p.texture, tex.ids.at("asphalt"));
  EXPECT_EQ(p.getTexture("_DetailTex"), tex.ids.at("grass"));
  EXPECT_FLOAT_EQ(p.getFloat("_Tiling"), 4);
  EXPECT_EQ(p.getColor("_LineColor"), glm::vec4(1, 1, 0, 1));
  // A copy left in the map would still hold the untinted colour beside the tinted field.
  EXPECT_EQ(p.colors.count("_Color"), 0u) << "the colour travels once, tinted";
  EXPECT_EQ(p.textures.count("_MainTex"), 0u);
  EXPECT_TRUE(p.hasKeyword("_EMISSION"));
}

TEST(MaterialMapping, MissingMaterialOrShaderStillDraws) {
  FakeTextures tex;
  // With no material to multiply, the tint itself becomes the colour.
  const MaterialParams none = materialParams(nullptr, {1, 0, 0, 1}, tex);
  EXPECT_EQ(none.shader, "Standard");
  EXPECT_EQ(none.color, glm::vec4(1, 0, 0, 1));
  EXPECT_FALSE(none.texture);

  Material fresh("Fresh");  // never given a shader: the lit look
  EXPECT_EQ(materialParams(&fresh, glm::vec4(1), tex).shader, "Standard");

  Material unknown("Odd");
  unknown.setShader("Custom/Glitter");  // not built in: the renderer shows its fallback by name
  // Setting an unknown shader leaves the pointer null, so the name checked next has to come from
  // somewhere other than the shader object.
  ASSERT_EQ(unknown.shader, nullptr);
  EXPECT_EQ(materialParams(&unknown, glm::vec4(1), tex).shader, "Custom/Glitter");
  EXPECT_TRUE(tex.asked.empty());
}

TEST(MaterialMapping, SkyGivesItsCubemapAndRotation) {
  FakeTextures tex;
  Material sky("Sky");
  sky.setShader("Skybox/Cubemap");
  sky.setTexture("_Tex", std::make_shared<Cubemap>("sky_dusk"));
  // The fallback of -1 tells a missing entry from a stored zero: skyParams has to supply _Rotation
  // even though this material has not been given one.
  EXPECT_FLOAT_EQ(skyParams(sky, tex).getFloat("_Rotation", -1), 0.0f);
  sky.setFloat("_Rotation", 42.5f);
  const MaterialParams p = skyParams(sky, tex);
  EXPECT_EQ(p.shader, "Skybox/Cubemap");
  EXPECT_FLOAT_EQ(p.getFloat("_Rotation"), 42.5f);
  EXPECT_EQ(p.getTexture("_Tex"), tex.ids.at("sky_dusk"));
}

// The first three fields are the input; `method` and `drawn` are the expected shape and amount.
struct FillCase {
  UiFillKind kind;
  int origin;
  float amount;
  FillShape method;
  float drawn;
};

TEST(UiMapping, FillsKeepTheirMethodOriginAndAClampedAmount) {
  // Amounts are clamped to 0..1, so 1.7 becomes 1 and -0.2 becomes 0, and NaN counts as 0. The 180
  // and 90 degree radial kinds both map to Radial360 with the amount not rescaled: 0.25 stays
  // 0.25.
  const FillCase cases[] = {
      {UiFillKind::None, 0, 0.3f, FillShape::None, 1.0f},  // not a filled image: drawn whole
      {UiFillKind::Horizontal, 1, 0.5f, FillShape::Horizontal, 0.5f},
      {UiFillKind::Vertical, 0, 1.7f, FillShape::Vertical, 1.0f},
      {UiFillKind::Radial360, 2, -0.2f, FillShape::Radial360, 0.0f},
      {UiFillKind::Radial180, 1, 0.25f, FillShape::Radial360, 0.25f},
      {UiFillKind::Radial90, 3, NAN, FillShape::Radial360, 0.0f},
  };
  for (const FillCase& c : cases) {
    UiItem item;
    item.fill = c.kind;
    item.fillOrigin = c.origin;
    item.fillAmount = c.amount;
    item.fillClockwise = false;
    const Fill f = uiFill(item);
    EXPECT_EQ(f.method, c.method) << static_cast<int>(c.kind);
    EXPECT_FLOAT_EQ(f.amount, c.drawn) << static_cast<int>(c.kind);
    // The origin passes through unchanged for every kind, including None.
    EXPECT_EQ(f.origin, c.origin);
    EXPECT_FALSE(f.clockwise);
  }
}

TEST(UiMapping, ImagesKeepRectColourTextureAndTurn) {
  UiItem item;
  item.x = 10;
  item.y = 20;
  item.width = 300;
  item.height = 40;
  item.color = {0.1f, 0.2f, 0.3f, 0.4f};
  item.rotation = 30;
  const UiImage im = uiImage(item, TextureId{7});
  EXPECT_FLOAT_EQ(im.rect.x, 10);
  EXPECT_FLOAT_EQ(im.rect.y, 20);
  EXPECT_FLOAT_EQ(im.rect.width, 300);
  EXPECT_FLOAT_EQ(im.rect.height, 40);
  EXPECT_EQ(im.color, item.color);
  EXPECT_EQ(im.texture, TextureId{7});
  EXPECT_FLOAT_EQ(im.rotation, 30);
  EXPECT_EQ(uiTextAlign(0), TextAlign::UpperLeft);
  EXPECT_EQ(uiTextAlign(8), TextAlign::LowerRight);
  // Numbers outside 0..8 are clamped to the nearest end, so 42 acts as 8 and -1 as 0.
  EXPECT_EQ(uiTextAlign(42), TextAlign::LowerRight);
  EXPECT_EQ(uiTextAlign(-1), TextAlign::UpperLeft);
}

TEST(FrameMapping, CameraLightAndFogReachTheFrameSetup) {
  SceneFrame f;
  f.camera.found = true;
  f.camera.position = {1, 2, 3};
  f.camera.fieldOfView = 45;
  f.camera.nearClip = 0.5f;
  f.camera.farClip = 300;
  f.camera.background = {0.1f, 0.2f, 0.3f, 1};
  f.light.found = true;
  f.light.direction = {0, -1, 0};
  f.light.color = {2, 1, 0.5f};
  f.fog = false;
  f.time = 12.5;
  // frameSetup is called on the class, so no renderer has to be constructed, which is what lets
  // this run without a GL context.
  FrameSetup s = SceneRenderer::frameSetup(f);
  EXPECT_EQ(s.cameraPosition, glm::vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(s.fieldOfView, 45);
  EXPECT_FLOAT_EQ(s.nearClip, 0.5f);
  EXPECT_FLOAT_EQ(s.farClip, 300) << "the fog ends at the far clip distance";
  EXPECT_EQ(s.clearColor, f.camera.background);
  EXPECT_EQ(s.lightDirection, glm::vec3(0, -1, 0));
  EXPECT_EQ(s.lightColor, glm::vec3(2, 1, 0.5f));
  EXPECT_FALSE(s.fog);
  EXPECT_FLOAT_EQ(s.time, 12.5f);

  // No camera: black behind the UI. A light pointing nowhere keeps the default sun.
  f.camera.found = false;
  f.light.direction = glm::vec3(0);
  s = SceneRenderer::frameSetup(f);
  EXPECT_EQ(s.clearColor, glm::vec4(0, 0, 0, 1));
  // A zero vector has no direction to normalize. The bound only demands that some usable direction
  // takes its place, without fixing which one.
  EXPECT_GT(glm::length(s.lightDirection), 0.5f);
}

}  // namespace
}  // namespace bd
