// SPDX-License-Identifier: Apache-2.0
#include "menus/low_memory.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"

namespace bd {

void LowMemory::onCreate() { instance.claimOrLeave(*this); }

void LowMemory::onDestroy() { instance.release(*this); }

void LowMemory::initilize() {
  log::info("setting lowquality perameters");
  // Once: a second subscription would shrink the screen twice for every notice.
  if (m_subscribed) return;
  Device::lowMemory().subscribe(this, &LowMemory::OnLowMemory);
  m_subscribed = true;
}

void LowMemory::OnLowMemory() {
  const Resolution now = Device::currentResolution();
  // Four fifths in whole pixels, rounded down (1920 x 1080 gives 1536 x 864, then 1228 x 691).
  Device::requestResolution(now.width * 4 / 5, now.height * 4 / 5, false);
}

void LowMemory::describe(TypeBuilder<LowMemory>& t) {
  t.property("subscribed", &LowMemory::subscribed)
      .op("initilize", &LowMemory::initilize)
      .op("OnLowMemory", &LowMemory::OnLowMemory);
}

}  // namespace bd
