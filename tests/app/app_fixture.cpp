// SPDX-License-Identifier: Apache-2.0
#include "app_fixture.h"

#include "../support/game_fixture.h"

#include "platform/core/scene.h"

#include <sstream>

namespace bd::test {

// Gives each test the same starting state and moves the game on through one App. SetUp fills the
// build list before it loads entry 0 from it, and hands the driver app.frame as its step, so
// frames run by a script take the same path as those of stepUntil and frames. run keeps only the
// replies that parse.
void AppTest::SetUp() {
  registerGame();
  resetGameWorld();
  AppPause::get().reset();
  setBuildList(assetsDirectory());
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0), &error)) << error;
  driver.stepFrame = [this] { app.frame(); };
  addGameCommands(driver);
}

void AppTest::TearDown() {
  resetGameWorld();
  AppPause::get().reset();
}

int AppTest::run(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  const int code = driver.run(in, out);
  std::istringstream lines(out.str());
  replies.clear();
  for (std::string l; std::getline(lines, l);) {
    try {
      replies.push_back(Json::parse(l));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a reply is not valid JSON (" << e.what() << "): " << Driver::excerpt(l);
    }
  }
  return code;
}

Driver::Json AppTest::ok(const std::string& text) {
  const Reply r = line(text);
  EXPECT_EQ(r.kind, Reply::Kind::Ok) << text << " -> " << Driver::dump(r.body);
  return r.body;
}

bool AppTest::stepUntil(const std::function<bool()>& done, double seconds) {
  // Half a second is 30 frames, so done is asked up to 31 times, each time before a frame; a
  // condition that already holds runs none.
  for (long long f = 0, n = Driver::framesFor(seconds); f <= n; ++f) {
    if (done()) return true;
    app.frame();
  }
  return false;
}

void AppTest::frames(int n) {
  for (int i = 0; i < n; ++i) app.frame();
}

}  // namespace bd::test
