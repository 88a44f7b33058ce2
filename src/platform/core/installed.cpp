// SPDX-License-Identifier: Apache-2.0
#include "platform/core/installed.h"

#include "platform/core/asset_registry.h"

#include <cstdio>
#include <cstdlib>

namespace bd {

namespace {
// Holds the slot through which AssetShelves is reached, and the common end for a dereferenced
// empty slot: a line on stderr naming the type, then abort.
Installed<AssetShelves> g_shelves;  // made by the engine
}  // namespace

AssetShelves& AssetShelves::get() { return *g_shelves; }
EnginePart AssetShelves::enginePart() { return g_shelves.make(); }

void noEngineFor(const char* type) {
  std::fprintf(stderr, "busdrive: %s was asked for with no engine running (make a bd::Engine first)\n", type);
  std::abort();
}

}  // namespace bd
