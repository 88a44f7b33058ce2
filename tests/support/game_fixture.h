#pragma once
// SPDX-License-Identifier: Apache-2.0
// What the tests that run the game's own scenes share: every type and link registered as the app
// does it, and a clean world between tests.
namespace bd::test {

// The game's types and the links between the platform and the game (once per test binary).
void registerGame();
// The engine restarted (every process-wide object new, the game's state at a run's start, every
// type registered again), keeping only the build list the test set; headless with plenty of
// memory.
void resetGameWorld();

}  // namespace bd::test
