#pragma once
// SPDX-License-Identifier: Apache-2.0
// What the tests that run the game's own scenes share: every type and link registered as the app
// does it, and a clean world between tests.
namespace bd::test {

// The game's types and the links between the platform and the game (once per test binary).
void registerGame();
// Empty runtime, scenes, physics, UI, store, device facts, advert networks and process-wide
// flags; headless with plenty of memory; time scale 1.
void resetGameWorld();

}  // namespace bd::test
