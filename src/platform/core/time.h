#pragma once
// SPDX-License-Identifier: Apache-2.0
// Frame time of the running game. Game time is real time scaled by the time scale; physics runs in
// fixed steps of game time. In headless runs every frame lasts exactly the fixed frame length, so a
// run is the same every time.
namespace bd {

class Time {
 public:
  static float deltaTime();          // seconds of game time of this frame
  static float unscaledDeltaTime();  // seconds of real time of this frame
  static float timeScale();
  static void setTimeScale(float scale);
  static double time();               // game seconds since start
  static double unscaledTime();       // real seconds since start, counted in frames
  static double realtimeSinceStartup();
  static float fixedDeltaTime();      // 0.02 s of game time
  static unsigned long long frameCount();
};

}  // namespace bd
