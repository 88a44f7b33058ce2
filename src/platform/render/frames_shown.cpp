// SPDX-License-Identifier: Apache-2.0
#include "platform/render/frames_shown.h"

namespace bd {

namespace {
bool g_shown = false;
}  // namespace

bool framesShown() { return g_shown; }
void setFramesShown(bool shown) { g_shown = shown; }

}  // namespace bd
