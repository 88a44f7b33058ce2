#pragma once
// SPDX-License-Identifier: Apache-2.0
// Menus, selection and economy: the scene chain from the start-up scene to the gameplay scene and
// every choice made on the way (mode, level, bus, difficulty, environment), with the cash, videos
// and daily prizes that open them.

namespace bd {

// Registers every type of the menus.
void registerMenuTypes();

// The two halves, each registered by its own file.
void registerFlowTypes();       // start-up, main menu, loading, reward buttons
void registerSelectionTypes();  // modes, levels, garage, difficulty, environments
void registerSettingsTypes();   // the settings panel's own controls: settings, keys, saves

}  // namespace bd
