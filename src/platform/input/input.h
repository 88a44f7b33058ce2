#pragma once
// SPDX-License-Identifier: Apache-2.0
// Player input for the game: keyboard keys, the pointer axes, touch and mouse pointers in the
// 1280x720 reference layout, game controllers, tilt and the app's focus and close requests.
// InputState turns SDL events into per-frame state (pure, testable); InputDevices opens the
// controllers and the accelerometer and pumps the event queue.
#include "platform/input/input_devices.h"
#include "platform/input/input_state.h"
