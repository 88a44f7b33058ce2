// SPDX-License-Identifier: Apache-2.0
#include "platform/render/frames_shown.h"

#include "platform/core/installed.h"

namespace bd {

namespace {
Installed<bool> g_shown;  // made by the engine
}  // namespace

EnginePart framesShownEnginePart() { return g_shown.make(false); }

bool framesShown() { return *g_shown; }
void setFramesShown(bool shown) { *g_shown = shown; }

}  // namespace bd
