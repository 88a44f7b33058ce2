#pragma once
// A clean runtime for each test: no scene, no scheduled work, time at zero.
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>

namespace bd::test {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
    log::clearMemory();
  }
  void TearDown() override {
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) Runtime::get().frame();
  }
};

}  // namespace bd::test
