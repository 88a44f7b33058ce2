#pragma once
// The identity of this build of the game, written into every ghost file: a run recorded by
// another build (other levels, other handling) is never played back.
#include <string_view>

namespace bd::replay {

// The version and the commit the build was configured from, e.g. "0.1.0-1a2b3c4d5e6f"; at most
// kBuildIdBytes characters.
std::string_view buildId();

}  // namespace bd::replay
