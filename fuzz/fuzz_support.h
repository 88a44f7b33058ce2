#pragma once
// SPDX-License-Identifier: Apache-2.0
// What every fuzz target needs: the game's types registered, a quiet log, a clean scene.
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <cstddef>
#include <cstdint>

namespace bd::fuzz {
void setUp();
}
