// SPDX-License-Identifier: Apache-2.0
// Test: the native advert placeholder. The ad plugin does nothing for native adverts; the back
// button (Escape) asks it to hide the placement all the same.
#include "ads/ad_plugin.h"
#include "track/small_behaviours.h"
#include "track/track.h"

namespace bd {

void Test::show(Ref<SceneObject> a) {
  if (AdPlugin* ads = AdPlugin::Instance()) ads->ShowNativeAd(a.get(), kPlacement);
}

void Test::Hide() {
  if (AdPlugin* ads = AdPlugin::Instance()) ads->HideNative(kPlacement);
}

void Test::onFrame() {
  const auto& keyDown = TrackKeys::get().keyDown;
  if (keyDown && keyDown(Key::Escape)) Hide();
}

void Test::describe(TypeBuilder<Test>& t) { t.op("show", &Test::show).op("Hide", &Test::Hide); }

}  // namespace bd
