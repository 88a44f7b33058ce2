#pragma once
// SPDX-License-Identifier: Apache-2.0
// The identity of this build of the game, written into every ghost file: a run recorded by
// another build (other levels, other handling) is never played back. The app names the build
// as `busdrive --version` does (the version and the commit); until it does, the version alone.
#include <string>
#include <string_view>

namespace bd {
class EnginePart;
}

namespace bd::replay {

// The identity in force, made by the engine.
EnginePart enginePart();

// At most kBuildIdBytes characters: a longer identity keeps its start and a checksum of the whole.
std::string_view buildId();
void setBuildId(std::string_view identity);

}  // namespace bd::replay
