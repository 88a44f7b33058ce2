#pragma once
// SPDX-License-Identifier: Apache-2.0
// The renderer's test scene, shared by the screenshot test and the frame-rate benchmark: a lit
// box, a textured ramp on grass under the day sky, and a UI panel with text and a half-filled bar.
// Regions are in the 1280x720 reference layout.
#include <memory>

#include "platform/render/renderer.h"
#include "platform/render/texture_library.h"

namespace bd::testing {

struct TestScene {
  static constexpr ScreenRect kPanel{40, 40, 420, 200};
  static constexpr ScreenRect kText{60, 50, 380, 90};
  static constexpr ScreenRect kBar{60, 170, 380, 40};
  static constexpr glm::vec4 kPanelColor{0.10f, 0.20f, 0.55f, 1};
  static constexpr glm::vec4 kBarBack{0.25f, 0.25f, 0.25f, 1};
  static constexpr glm::vec4 kBarFill{0.10f, 0.85f, 0.20f, 1};
  static constexpr glm::vec3 kBoxPosition{-2.5f, 1.0f, 3.0f};
  static constexpr glm::vec3 kRampPosition{2.8f, 0.0f, 3.0f};

  explicit TestScene(Renderer& r);
  FrameSetup frame() const;
  // The whole scene; `extraBoxes` adds a row of boxes, for a level-sized draw list.
  void draw(float time, int extraBoxes = 0);
  // Where a world point lands in the reference layout.
  glm::vec2 toReference(const glm::vec3& world) const;

  Renderer& renderer;
  TextureLibrary textures;
  SkyLibrary skies;
  MeshId box, ramp, ground, pillar;
};

}  // namespace bd::testing
