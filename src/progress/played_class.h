#pragma once
// SPDX-License-Identifier: Apache-2.0
// How the level about to be played is played, as the selection screens stored it, read in one
// place: the mode ("SimpleMode": "true" the simple mode, "false" the stairs mode) and, in the
// simple mode, the difficulty ("CurrentDifficulty": "Easy", "Normal" or "Hard"; no key reads
// "Easy"). Anything else is no class at all: the level set-up then gives no time allowance, and
// no best time is kept.
#include <string_view>

namespace bd {

enum class PlayedClass { None, Easy, Normal, Hard, Stairs };

PlayedClass storedPlayedClass();
// "Easy", "Normal", "Hard" or "Stairs"; "" for None.
std::string_view playedClassName(PlayedClass c);

}  // namespace bd
