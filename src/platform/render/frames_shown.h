#pragma once
// SPDX-License-Identifier: Apache-2.0
// Whether anyone may see the game's frames: a window draws them, or a headless run may take
// screenshots of them (BUSDRIVE_RENDER=1). What exists only on screen (the camera kept out of
// walls, the jump arc's marks) is worked out only then: a headless run without pictures skips it,
// and its physics and rules, and so its results, stay the same.
namespace bd {

class EnginePart;

// The flag, made by the engine (false: no one sees the frames).
EnginePart framesShownEnginePart();
bool framesShown();
void setFramesShown(bool shown);

}  // namespace bd
