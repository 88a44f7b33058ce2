#pragma once
// SPDX-License-Identifier: Apache-2.0
// The gameplay screen made to suit the player, from their settings, when a level loads:
//   HudScale       scales the driving screen's controls, bars and texts by "HudScale" (75-150 %)
//                  about their anchors, so each stays in its corner;
//   ColourPalette  with "ColourBlindColours" on, gives the checkpoints, the brake zones and the
//                  health bar colours told apart with every common colour blindness (sky blue
//                  for what to drive through, vermilion for what slows, bluish green turning
//                  orange for health), as the scene lists them; with it off, the scene's own
//                  colours. The health bar changes colour when health runs low, in both.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>
#include <vector>

namespace bd {

class HudScale : public Behaviour {
 public:
  std::vector<Ref<SceneObject>> targets;  // each scaled with everything below it
  // The factor now in force (1 = 100 %).
  float factor() const { return m_factor; }
  void onFirstActive() override;
  // Applies the stored setting again (from the sizes the scene gave, so nothing compounds).
  void Apply();
  static void describe(TypeBuilder<HudScale>& t);

 private:
  struct Original {
    Ref<UiRect> rect;
    Vec2 position, size;
    Ref<Text> text;
    int fontSize = 0;
  };
  void remember(SceneObject& o);
  std::vector<Original> m_originals;
  bool m_remembered = false;
  float m_factor = 1.0f;
};

// A material of the scene and the colour it takes with the colour-blind-safe colours.
struct MaterialColour {
  std::string material;
  Color color;
  Color emission{0, 0, 0, 0};  // "_EmissionColor"; alpha 0 leaves the emission as it is
  static void describe(TypeBuilder<MaterialColour>& t);
};

// An image of the screens and its colour-blind-safe colour.
struct ImageColour {
  Ref<Image> image;
  Color color;
  static void describe(TypeBuilder<ImageColour>& t);
};

class ColourPalette : public Behaviour {
 public:
  std::vector<MaterialColour> materials;
  std::vector<ImageColour> images;
  Ref<Image> healthBar;
  Color healthy{0.25f, 0.8f, 0.3f, 1}, low{0.9f, 0.2f, 0.15f, 1};          // the scene's own
  Color safeHealthy{0.0f, 0.62f, 0.45f, 1}, safeLow{0.9f, 0.6f, 0.0f, 1};  // colour-blind-safe
  float lowBelow = 30.0f;  // health points under which the bar shows it is low
  bool safeColours() const { return m_safe; }
  void onFirstActive() override;
  void onFrame() override;
  void Apply();
  static void describe(TypeBuilder<ColourPalette>& t);

 private:
  bool m_safe = false;
};

}  // namespace bd
