// SPDX-License-Identifier: Apache-2.0
// Scene files are outside input: any bytes must fail cleanly or build a scene, never crash.
// Includes resolve among the seed files, so includes, cycles and overrides are reached too.
#include "fuzz_support.h"

#include "platform/core/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bd::fuzz::setUp();
  std::string error;
  auto scene = bd::SceneLoader::loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz", BD_SOURCE_DIR "/fuzz/corpus/scene",
                                         "Fuzz", 0, error);
  (void)scene;
  return 0;
}
