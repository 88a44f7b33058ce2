#pragma once
// SPDX-License-Identifier: Apache-2.0
// The app's driver on the real game: every type and link registered as the app does it, the
// game's build list with the start-up scene loaded and no frame run yet, and the app's own frame
// (which holds the game still behind a full-screen advert) under the driver's frames.
#include "app/app.h"
#include "app/app_pause.h"
#include "app/driver.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace bd::test {

class AppTest : public ::testing::Test {
 protected:
  using Json = Driver::Json;
  using Reply = Driver::Reply;

  void SetUp() override;
  void TearDown() override;

  // Runs a script as `--script` does. Every reply line must be valid JSON (strict UTF-8); they are
  // kept, parsed, in `replies`. Returns the exit code.
  int run(const std::string& script);
  // Runs one line.
  Reply line(const std::string& text) { return driver.execute(text, ++m_line); }
  // Runs a line that must succeed, and returns its reply's body.
  Json ok(const std::string& text);
  // Frames of the app until `done` holds, at most `seconds` worth; false when it never did.
  bool stepUntil(const std::function<bool()>& done, double seconds);
  void frames(int n);

  App app{Options{}};
  Driver driver;
  std::vector<Json> replies;

 private:
  int m_line = 0;
};

}  // namespace bd::test
