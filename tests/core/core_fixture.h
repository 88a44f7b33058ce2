#pragma once
// SPDX-License-Identifier: Apache-2.0
// A clean runtime for each test: no scene, no scheduled work, time at zero.
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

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
  // A file name of this test alone: ctest runs the tests of one binary side by side.
  static std::filesystem::path tempFile(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char& c : test)
      if (c == '/') c = '_';
    return std::filesystem::path(::testing::TempDir()) / (test + "." + std::to_string(::getpid()) + "." + name);
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) Runtime::get().frame();
  }
};

}  // namespace bd::test
