#include "platform/replay/build_id.h"

#include "platform/replay/ghost_file.h"

#ifndef BD_BUILD_ID
#define BD_BUILD_ID "unknown"
#endif

namespace bd::replay {

std::string_view buildId() {
  static_assert(sizeof(BD_BUILD_ID) - 1 <= kBuildIdBytes, "the build id must fit a ghost file's field");
  return BD_BUILD_ID;
}

}  // namespace bd::replay
