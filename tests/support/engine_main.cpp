// SPDX-License-Identifier: Apache-2.0
// The main of every unit test program: the engine first, so each test finds the platform's
// objects made, and everything it made goes, in order, when the tests end.
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  bd::Engine engine;
  return RUN_ALL_TESTS();
}
