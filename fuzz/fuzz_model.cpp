// SPDX-License-Identifier: Apache-2.0
// Models are files a player or a modder may replace: reading one refuses what is not a model it
// can read, and never reads past the bytes given.
#include "platform/render/model/model_asset.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto model = bd::readGlb(std::span<const unsigned char>(data, size), "fuzz.glb", error);
  if (!model && error.empty()) __builtin_trap();  // a refusal always says why
  if (model)
    for (const bd::ModelMesh& m : model->meshes)
      if (!m.data || !m.data->valid()) __builtin_trap();
  return 0;
}
