// SPDX-License-Identifier: Apache-2.0
#include "platform/replay/build_id.h"

#include "platform/core/installed.h"

#include "platform/replay/ghost_file.h"

#include <cstdio>

#ifndef BD_VERSION
#define BD_VERSION "unknown"
#endif

namespace bd::replay {

namespace {

Installed<std::string> g_identity;  // made by the engine

std::string& identity() { return *g_identity; }

}  // namespace

EnginePart enginePart() { return g_identity.make(BD_VERSION); }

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
