// SPDX-License-Identifier: Apache-2.0
#include "progress/level_control.h"

namespace bd {
namespace {
// Finds the level in play through an installed function, so current() gives null until setLocator
// has run.
LevelControl::Locator g_locate = nullptr;
}  // namespace

LevelControl* LevelControl::current() { return g_locate ? g_locate() : nullptr; }

void LevelControl::setLocator(Locator find) { g_locate = find; }

}  // namespace bd
