#pragma once
// SPDX-License-Identifier: Apache-2.0
// The random-input soak. `monkey SEED MINUTES` plays the game for MINUTES of real time as a
// careless player would: it taps the controls on screen (and now and then anywhere), presses
// keys and pad buttons, drives, pauses, leaves the app and comes back, turns the network and the
// advert fill on and off, sends low-memory notices, and jumps between scenes and levels.
//
// Every choice comes from SEED and from what is on screen, and every action is a line of the
// driver (`tap X Y` is the one command the monkey adds), so the same seed plays the same game and
// the trace file (the lines as run, with comments on memory and the scene) replays it as a script
// from the same start. A longer run with the same seed starts with the shorter one's actions.
//
// The run fails (exit 1) when the game is stuck (one scene for longer than `stuck` minutes of
// frames, however the player taps and presses), when a scene was never reached in a timed run,
// when resident memory grew by more than `growth` percent after the first `warmup` minutes, or
// when a command stopped with a fault. A crash ends the process, of course; the trace shows the
// last actions before it.
#include "app/driver.h"

namespace bd {

// Adds `monkey` and `tap` to the driver.
void addMonkeyCommands(Driver& driver);

}  // namespace bd
