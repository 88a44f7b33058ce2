#pragma once
// SPDX-License-Identifier: Apache-2.0
// Platform services the game asks of the device around play. So far: the in-app review prompt.
#include "platform/services/review_prompt.h"

namespace bd {

// Registers the services' behaviours for scene files, actions and the driver.
void registerServiceTypes();

}  // namespace bd
