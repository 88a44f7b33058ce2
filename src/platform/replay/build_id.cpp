// SPDX-License-Identifier: Apache-2.0
#include "platform/replay/build_id.h"

#include "platform/replay/ghost_file.h"

#include <cstdio>

#ifndef BD_VERSION
#define BD_VERSION "unknown"
#endif

namespace bd::replay {

namespace {

std::string& identity() {
  static std::string id = BD_VERSION;
  return id;
}

}  // namespace

std::string_view buildId() { return identity(); }

void setBuildId(std::string_view id) {
  if (id.size() <= kBuildIdBytes) {
    identity() = id;
    return;
  }
  // Two identities that share their start still differ by the checksum of the whole.
  char sum[10];
  std::snprintf(sum, sizeof sum, "~%08x",
                crc32({reinterpret_cast<const std::uint8_t*>(id.data()), id.size()}));
  identity() = std::string(id.substr(0, kBuildIdBytes - 9)) + sum;
}

}  // namespace bd::replay
