// SPDX-License-Identifier: Apache-2.0
// Every fuzz target runs on one engine, made before the first input and gone, in order, when the
// process exits (libFuzzer ends with exit(), which destroys this function's static last of ours).
#include "platform/engine/engine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static bd::Engine engine;
  return 0;
}
