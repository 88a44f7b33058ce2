// SPDX-License-Identifier: Apache-2.0
// What the scene renderer reads from a loaded scene: camera, light, sky, meshes and the UI in
// draw order, without a GL context.
#include "window_fixture.h"

#include <glm/geometric.hpp>

#include <map>

#include "platform/render/scene/scene_frame.h"
#include "platform/ui/ui.h"

namespace bd {
namespace {

// Most entries are here to be chosen or rejected for one specific reason. The camera with the
// greatest depth, 9, is inactive, and an inactive light comes before the Sun. Ghost is an inactive
// object, Disabled a switched-off behaviour and Marker a renderer with mesh "none". The Top canvas
// is written before Hud but has the higher sorting order, so file order and draw order differ.
// Tests index the UI items by position, so adding, removing or moving a graphic shifts those
// indices.
const char* kScene = R"({
 "settings": {"sky": "FrameSky"},
 "materials": {
  "FrameSky": {"shader": "Skybox/Cubemap", "textures": {"_Tex": "sky_night_city"}, "floats": {"_Rotation": 15}},
  "FramePaint": {"shader": "Standard", "color": [0.9, 0.2, 0.1, 1]},
  "FrameBlur": {"shader": "UI/MenuBlur", "color": [0.5, 0.5, 1, 1], "floats": {"_Distortion": 3}}
 },
 "objects": [
  {"name": "Low Camera", "position": [0, 1, 0], "behaviours": [{"type": "Camera", "fields": {"depth": 0}}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -20], "rotation": [10, 0, 0],
   "behaviours": [{"type": "Camera", "fields": {"fieldOfView": 50, "farClipPlane": 400, "depth": 1}}]},
  {"name": "Off Camera", "active": false, "behaviours": [{"type": "Camera", "fields": {"depth": 9}}]},
  {"name": "Hidden Light", "active": false, "behaviours": [{"type": "Light"}]},
  {"name": "Sun", "rotation": [90, 0, 0], "behaviours": [{"type": "Light", "fields": {"color": [1, 0.5, 0.25, 1], "intensity": 2}}]},
  {"name": "Crate", "position": [3, 1, 5], "scale": [2, 2, 2],
   "behaviours": [{"type": "MeshRenderer", "fields": {"mesh": "box", "size": [1, 2, 1], "material": "FramePaint", "tint": [0.5, 1, 1, 1]}}],
   "children": [
    {"name": "Lid", "position": [0, 1, 0], "behaviours": [{"type": "MeshRenderer", "fields": {"mesh": "wedge"}}]}]},
  {"name": "Road", "behaviours": [{"type": "MeshRenderer", "fields": {"mesh": "box", "size": [12, 0.5, 300]}}]},
  {"name": "Tower", "behaviours": [{"type": "MeshRenderer", "fields": {"mesh": "box", "size": [8, 30, 60]}}]},
  {"name": "Shy", "behaviours": [{"type": "MeshRenderer", "fields": {"mesh": "sphere", "castShadows": false}}]},
  {"name": "Ghost", "active": false, "behaviours": [{"type": "MeshRenderer"}]},
  {"name": "Disabled", "behaviours": [{"type": "MeshRenderer", "enabled": false}]},
  {"name": "Marker", "behaviours": [{"type": "MeshRenderer", "fields": {"mesh": "none"}}]},
  {"name": "Top", "behaviours": [{"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [
    {"name": "Veil", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"material": "FrameBlur", "color": [1, 1, 1, 0.5], "raycastTarget": false}}]}]},
  {"name": "Hud", "behaviours": [{"type": "Canvas", "fields": {"sortingOrder": 0}}], "children": [
    {"name": "Panel", "behaviours": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [40, 40], "sizeDelta": [400, 200]}},
      {"type": "Image", "fields": {"color": [0.1, 0.2, 0.5, 1]}}],
     "children": [
      {"name": "Title", "behaviours": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                      "sizeDelta": [0, 80]}},
        {"type": "Text", "fields": {"text": "Level 3", "fontSize": 40, "bold": true, "alignment": "UpperRight"}}]},
      {"name": "Empty Text", "behaviours": [{"type": "UiRect"}, {"type": "Text", "fields": {"text": ""}}]},
      {"name": "Bar", "behaviours": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [-20, 30]}},
        {"type": "Image", "fields": {"sprite": "checker", "type": "Filled", "fillMethod": "Horizontal", "fillOrigin": 1}}]},
      {"name": "Picture", "behaviours": [{"type": "UiRect"}, {"type": "RawImage", "fields": {"texture": "wood"}}]},
      {"name": "Go", "rotation": [0, 0, 30], "behaviours": [
        {"type": "UiRect", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [100, 50]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 1]}},
        {"type": "Button", "fields": {"targetGraphic": "Hud/Panel/Go", "pressedColor": [0.5, 0.5, 0.5, 1]}}]},
      {"name": "Gone", "active": false, "behaviours": [{"type": "UiRect"}, {"type": "Image"}]}
     ]}]}
 ]})";

// Every test gets a freshly loaded scene, so one may deactivate objects or press buttons without
// affecting the next.
class UiFrameTest : public test::WindowTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before the scene is loaded into it.
    WindowTest::SetUp();
    loadScene(kScene, "Frame");
    // The scene gives the bar a fill method and origin but no amount, so the 0.5 expected later
    // comes from here.
    findObject("Hud/Panel/Bar")->getBehaviour<Image>()->setFillAmount(0.5f);
  }
  // The mesh whose object stands at `at` (world metres).
  static const MeshItem* meshAt(const SceneFrame& f, glm::vec3 at) {
    // Column 3 of a glm matrix is its translation. The first match wins, so objects sharing a spot
    // cannot be told apart: Road, Tower and Shy all leave their position unset. The returned
    // pointer refers into `f`, which must outlive it.
    for (const MeshItem& m : f.meshes)
      if (glm::length(glm::vec3(m.model[3]) - at) < 1e-4f) return &m;
    return nullptr;
  }
};

// Depth decides between the active cameras, so Main Camera with 1 beats Low Camera with 0. The
// inactive one loses despite its 9.
TEST_F(UiFrameTest, TheHighestEnabledCameraAndTheFirstActiveLightAreUsed) {
  const SceneFrame f = collectSceneFrame();
  ASSERT_TRUE(f.camera.found);
  EXPECT_EQ(f.camera.position, glm::vec3(0, 6, -20));
  EXPECT_FLOAT_EQ(f.camera.fieldOfView, 50);
  EXPECT_FLOAT_EQ(f.camera.farClip, 400);
  ASSERT_TRUE(f.light.found);
  // Pitched down by 90 degrees, the light travels straight down; colour times intensity.
  EXPECT_NEAR(f.light.direction.y, -1.0f, 1e-5f);
  // The colour (1, 0.5, 0.25) times the intensity 2 gives (2, 1, 0.5); alpha is dropped.
  EXPECT_EQ(f.light.color, glm::vec3(2, 1, 0.5f));
  ASSERT_NE(f.sky, nullptr);
  EXPECT_EQ(f.sky->name, "FrameSky");
}

TEST_F(UiFrameTest, EveryEnabledMeshOfAnActiveObjectIsDrawnAtItsPlace) {
  const SceneFrame f = collectSceneFrame();
  // Asserting the count catches an extra mesh, which the lookups by position below would not
  // notice.
  ASSERT_EQ(f.meshes.size(), 5u) << "crate, lid, road, tower, sphere; not the hidden, disabled or empty ones";
  const MeshItem* crate = meshAt(f, {3, 1, 5});
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->kind, MeshKind::Box);
  // The size stays as written in the scene and is not multiplied by the object's scale, which
  // would otherwise count twice once the matrix is applied.
  EXPECT_EQ(crate->size, glm::vec3(1, 2, 1));
  EXPECT_NEAR(crate->model[0][0], 2.0f, 1e-5f) << "the object's scale stays in the matrix";
  EXPECT_EQ(crate->tint, glm::vec4(0.5f, 1, 1, 1));
  ASSERT_NE(crate->material, nullptr);
  EXPECT_EQ(crate->material->name, "FramePaint");
  // The lid is a child: one metre up in the crate's scaled space.
  const MeshItem* lid = meshAt(f, {3, 3, 5});
  // The height of 3 is the crate's own 1 plus the lid's offset of 1 times the crate's scale of 2.
  // A null here would mean that the parent's scale was not applied to the offset.
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->kind, MeshKind::Wedge);
  // No default is filled in at this stage: a renderer that names no material hands on a null
  // pointer.
  EXPECT_EQ(lid->material, nullptr);
}

// Length alone must not switch a shadow off. The road is 300 long and 0.5 high and casts none,
// while the tower is 60 long but 30 high and does.
TEST_F(UiFrameTest, FlatLongGroundPiecesCastNoShadow) {
  const SceneFrame f = collectSceneFrame();
  std::map<std::string, bool> casts;
  for (const MeshItem& m : f.meshes) {
    // Road and tower share a position, so meshes are recognised by their size here instead of
    // through meshAt.
    if (m.size == glm::vec3(12, 0.5f, 300)) casts["road"] = m.castShadows;
    if (m.size == glm::vec3(8, 30, 60)) casts["tower"] = m.castShadows;
    if (m.kind == MeshKind::Sphere) casts["sphere"] = m.castShadows;
    if (m.kind == MeshKind::Box && m.size == glm::vec3(1, 2, 1)) casts["crate"] = m.castShadows;
  }
  // at() throws for a mesh that was never collected. With operator[] a missing road would read as
  // false and pass unnoticed.
  EXPECT_FALSE(casts.at("road"));
  EXPECT_TRUE(casts.at("tower")) << "long but tall: its shadow falls on the road";
  EXPECT_FALSE(casts.at("sphere")) << "switched off in the scene";
  EXPECT_TRUE(casts.at("crate"));
}

TEST_F(UiFrameTest, NoCameraMeansNoWorldButStillTheUi) {
  // Both active cameras have to go, since either one alone could still be used; Off Camera is
  // inactive from the start.
  for (const char* name : {"Low Camera", "Main Camera"}) findObject(name)->setActive(false);
  const SceneFrame f = collectSceneFrame();
  EXPECT_FALSE(f.camera.found);
  EXPECT_TRUE(f.meshes.empty());
  EXPECT_FALSE(f.ui.empty());
}

TEST_F(UiFrameTest, UiComesBackToFrontWithEachGraphicsOwnValues) {
  const SceneFrame f = collectSceneFrame();
  // An assertion, because the fixed indices below would run past the end of a shorter list. The
  // empty text and the inactive Gone add no item, and Go adds one for its image but none for its
  // Button.
  ASSERT_EQ(f.ui.size(), 6u) << "panel, title, bar, picture, button; the blur canvas last";
  using K = UiItem::Kind;
  // Within a canvas a parent comes before its children, and siblings keep their scene order, so
  // the panel lies behind everything placed on it.
  EXPECT_EQ(f.ui[0].kind, K::Image);
  EXPECT_EQ(f.ui[1].kind, K::Text);
  EXPECT_EQ(f.ui[2].kind, K::Image);
  EXPECT_EQ(f.ui[3].kind, K::RawImage);
  EXPECT_EQ(f.ui[4].kind, K::Image);
  EXPECT_EQ(f.ui[5].kind, K::Blur) << "the canvas of the higher sorting order draws on top";

  const UiItem& panel = f.ui[0];
  EXPECT_FLOAT_EQ(panel.x, 40);
  EXPECT_FLOAT_EQ(panel.y, 40);
  EXPECT_FLOAT_EQ(panel.width, 400);
  EXPECT_EQ(panel.color, glm::vec4(0.1f, 0.2f, 0.5f, 1));
  EXPECT_EQ(panel.fill, UiFillKind::None);

  const UiItem& title = f.ui[1];
  EXPECT_EQ(title.text, "Level 3");
  EXPECT_FLOAT_EQ(title.fontSize, 40);
  EXPECT_TRUE(title.bold);
  // Alignment travels as a number, and UpperRight is 2.
  EXPECT_EQ(title.alignment, 2);
  // Both vertical anchors are 0, so the height is sizeDelta's 80 itself and not an addition to the
  // panel's height.
  EXPECT_FLOAT_EQ(title.height, 80);

  const UiItem& bar = f.ui[2];
  EXPECT_EQ(bar.fill, UiFillKind::Horizontal);
  EXPECT_EQ(bar.fillOrigin, 1);
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.5f);
  ASSERT_NE(bar.texture, nullptr);
  EXPECT_EQ(bar.texture->name, "checker");
  // Screen y grows downwards. The panel starts at 40 and is 200 high, so its bottom edge is at
  // 240, where the bar's anchor and its pivot of 1 place the bar's lower edge.
  EXPECT_FLOAT_EQ(bar.y + bar.height, 240) << "anchored to the panel's bottom edge";

  ASSERT_NE(f.ui[3].texture, nullptr);
  EXPECT_EQ(f.ui[3].texture->name, "wood");

  // The object's roll (counter-clockwise) is drawn as a clockwise turn of minus that angle.
  EXPECT_NEAR(f.ui[4].rotation, -30.0f, 1e-3f);

  const UiItem& veil = f.ui[5];
  // Anchors from 0 to 1 with a zero sizeDelta stretch the veil over the whole 1280x720 layout.
  EXPECT_FLOAT_EQ(veil.width, 1280);
  EXPECT_FLOAT_EQ(veil.height, 720);
  EXPECT_FLOAT_EQ(veil.distortion, 3);
  // Per channel, (1, 1, 1, 0.5) times (0.5, 0.5, 1, 1) gives (0.5, 0.5, 1, 0.5), so the veil's own
  // alpha survives.
  EXPECT_EQ(veil.color, glm::vec4(0.5f, 0.5f, 1, 0.5f)) << "graphic colour times the blur's colour";
}

// A frame holds the values of the moment it was collected, so each change of state needs a new one
// before its tint can be seen. Item 4 is Go's image, the button's target graphic.
TEST_F(UiFrameTest, ButtonsDrawWithTheTintOfTheirState) {
  Button* go = findObject("Hud/Panel/Go")->getBehaviour<Button>();
  const UiBox box = uiBoxOf(go->object());
  UiSystem::get().pointerDown(3, box.center());
  // The image is white, so the drawn colour equals pressedColor exactly.
  EXPECT_EQ(collectSceneFrame().ui[4].color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  // The release uses the same pointer id as the press and lies outside the button, which must
  // still bring back the normal tint.
  UiSystem::get().pointerUp(3, {-10, -10});
  EXPECT_EQ(collectSceneFrame().ui[4].color, glm::vec4(1));
  go->interactable = false;
  const glm::vec4 off = collectSceneFrame().ui[4].color;
  // The image's alpha is 1, so the product is just the alpha of disabledColor; the test reads that
  // from the button instead of repeating its default.
  EXPECT_FLOAT_EQ(off.a, go->disabledColor.a);
}

}  // namespace
}  // namespace bd
