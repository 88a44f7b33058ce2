// SPDX-License-Identifier: Apache-2.0
#include "ads/rewarded_request.h"

#include "platform/core/scene_object.h"
#include "platform/device/device.h"

namespace bd::rewarded_request {

bool networkCheck(SceneObject* noVideoNotice) {
  if (Device::networkReachable()) return true;
  // The notice is optional: without one the request is still refused, but nothing is shown.
  if (noVideoNotice) noVideoNotice->setActive(true);
  return false;
}

}  // namespace bd::rewarded_request
