#pragma once
// SPDX-License-Identifier: Apache-2.0
// The picture settings: the quality level, anti-aliasing and the 3-D view's scale, each under its
// own key of this device's settings store ("PictureQuality" 1 high / 0 low, "AntiAliasing" 1 on /
// 0 off, "RenderScale" 50..100 percent). A key the player has not set reads as what the renderer
// chose for its GL by itself (renderer.h: the full look on a GPU, the low level at a smaller scale
// on software GL). They stay on the device: the progress export leaves them out.
//
// PictureSettingsPanel, on the settings panel, shows the settings in effect and stores each change;
// the window applies them to its renderer before every frame.
#include "platform/core/registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui.h"

namespace bd {

namespace picture_settings {

constexpr const char* kQuality = "PictureQuality";
constexpr const char* kAntiAliasing = "AntiAliasing";
constexpr const char* kScale = "RenderScale";
constexpr int kMinScale = 50, kMaxScale = 100, kScaleStep = 5;  // percent

// The settings in effect, from the store over `automatic`.
RenderQuality read(const RenderQuality& automatic);
// Reads them and hands them to the renderer (nothing happens while they stay the same).
void apply(Renderer& renderer);

}  // namespace picture_settings

class PictureSettingsPanel : public Behaviour {
 public:
  Ref<Toggle> quality;
  Ref<Toggle> antiAliasing;
  Ref<Slider> scale;
  Ref<Text> scaleText;  // "75 %"

  void onCreate() override;
  void onActivate() override;
  static void describe(TypeBuilder<PictureSettingsPanel>& t);

 private:
  void qualityChanged(bool on);
  void antiAliasingChanged(bool on);
  void scaleChanged(float percent);
  void show();
};

void registerPictureSettings();

}  // namespace bd
