// SPDX-License-Identifier: Apache-2.0
#include "test_scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/camera_math.h"

namespace bd::testing {

// Uploads four meshes and draws them with a sky and a UI panel as one fixed frame. The camera
// comes from `frame`, which both `draw` and `toReference` use, so a projected point matches the
// picture. The renderer is held by reference and must outlive the scene.
TestScene::TestScene(Renderer& r) : renderer(r), textures(r), skies(r, 128) {
  box = r.uploadMesh(mesh::box({2, 2, 2}));
  ramp = r.uploadMesh(mesh::wedge({3, 1.5f, 4}));
  ground = r.uploadMesh(mesh::plane(80, 80, 8));
  pillar = r.uploadMesh(mesh::cylinder(0.4f, 3, 16));
}

FrameSetup TestScene::frame() const {
  FrameSetup f;
  f.cameraPosition = {0, 4, -8};
  f.cameraRotation = glm::quatLookAtLH(glm::normalize(glm::vec3(0, 1, 3) - f.cameraPosition), glm::vec3(0, 1, 0));
  f.fieldOfView = 60;
  f.farClip = 300;
  f.fogColor = {0.72f, 0.84f, 0.96f, 1};
  return f;
}

glm::vec2 TestScene::toReference(const glm::vec3& world) const {
  const FrameSetup f = frame();
  const glm::vec4 c = cameraProjection(f.fieldOfView, kReferenceWidth / kReferenceHeight, f.nearClip, f.farClip) *
                      cameraView(f.cameraPosition, f.cameraRotation) * glm::vec4(world, 1);
  // The division by w gives sensible positions just for points in front of the camera.
  const glm::vec2 ndc = glm::vec2(c) / c.w;
  // Maps -1..1 to the layout and flips y, since rows count downwards: (0, 0) becomes (640, 360).
  return {(ndc.x * 0.5f + 0.5f) * kReferenceWidth, (0.5f - ndc.y * 0.5f) * kReferenceHeight};
}

void TestScene::draw(float time, int extraBoxes) {
  FrameSetup f = frame();
  f.time = time;
  renderer.beginFrame(f);

  MaterialParams sky;
  sky.shader = "Skybox/Cubemap";
  sky.setTexture("_Tex", skies.get("sky_day"));
  renderer.drawSky(sky);

  MaterialParams grass;
  grass.texture = textures.get("grass");
  renderer.drawMesh(ground, glm::mat4(1), grass);

  MaterialParams red;
  red.color = {0.85f, 0.15f, 0.10f, 1};
  renderer.drawMesh(box, glm::translate(glm::mat4(1), kBoxPosition), red);

  MaterialParams checker;
  checker.texture = textures.get("checker");
  renderer.drawMesh(ramp, glm::translate(glm::mat4(1), kRampPosition), checker);

  MaterialParams concrete;
  concrete.texture = textures.get("concrete");
  for (int i = 0; i < extraBoxes; ++i) {
    // Ten to a row, 4 apart, from x -18 to 18. Box 10 starts the next row at z 17.
    const float x = static_cast<float>(i % 10) * 4.0f - 18.0f;
    const float z = 12.0f + static_cast<float>(i / 10) * 5.0f;
    renderer.drawMesh(i % 2 ? pillar : box, glm::translate(glm::mat4(1), glm::vec3(x, 1.5f, z)), concrete);
  }

  renderer.drawUiRect(kPanel, kPanelColor);
  renderer.drawUiText("BUSDRIVE 42", kText, 44, glm::vec4(1), TextAlign::MiddleCenter, true);
  renderer.drawUiRect(kBar, kBarBack);
  // Drawn over the full grey bar, so its right half stays visible.
  renderer.drawUiRect(kBar, kBarFill, {}, Fill{FillShape::Horizontal, 0, 0.5f});
  renderer.endFrame();
}

}  // namespace bd::testing
