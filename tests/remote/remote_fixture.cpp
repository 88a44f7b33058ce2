// SPDX-License-Identifier: Apache-2.0
#include "remote_fixture.h"

#include "../support/game_fixture.h"
#include "app/app.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/net/web_request.h"
#include "remote/promotion_button.h"
#include "remote/remote_config.h"
#include "remote/xpromotion.h"

namespace bd::test {
namespace fs = std::filesystem;

namespace {
void forgetProcessState() {
  RemoteConfig::is_initialized = false;
  RemoteConfig::AppOpen = false;
  RemoteConfig::play_interstitial = true;
  RemoteConfig::interstitial_countdown = 0;
  resetRemoteServicesForTests();
}
}  // namespace

void RemoteGame::SetUp() {
  registerGame();
  resetGameWorld();
  forgetProcessState();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  data = freshFolder(std::string("remote-data-") + info->name());
  served = freshFolder(std::string("remote-served-") + info->name());
  Device::setDataDirectory(data);
  setBuildList(assetsDirectory());
}

void RemoteGame::TearDown() {
  // Answers still under way belong to this test only.
  until([] { return WebRequest::inFlight() == 0; });
  resetGameWorld();
  forgetProcessState();
  server.stop();
  fs::remove_all(data);
  fs::remove_all(served);
}

void RemoteGame::serve() {
  std::string error;
  ASSERT_TRUE(server.start(served, error)) << error;
  ServicesAddress::setForThisRun(server.address());
}

// Entry 0 is the start-up scene. A failed assertion leaves only this helper, so the calling test
// carries on.
void RemoteGame::start() {
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0), &error)) << error;
}

void RemoteGame::restart() {
  until([] { return WebRequest::inFlight() == 0; });
  frames(2);  // the activation's file write completes
  // Read before the reset and set again after it, so the restarted game still finds the running
  // server.
  const auto address = ServicesAddress::base();
  resetGameWorld();
  forgetProcessState();
  Device::setDataDirectory(data);
  if (server.running()) ServicesAddress::setForThisRun(address);
  start();
}

void RemoteGame::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

void RemoteGame::until(const std::function<bool()>& done) {
  ASSERT_TRUE(waitUntil(done, [this] { frames(1); })) << "the condition did not hold in time";
}

// nginx tells a file's change by its time in seconds and its size: every document written here
// gets a time of its own, so that one rewritten within a second is still news to both servers.
void RemoteGame::remoteDocument(const std::string& parameters) {
  writeFile(served / "remote_config.json", "{\"parameters\": " + parameters + "}");
  static int written = 0;
  fs::last_write_time(served / "remote_config.json", fs::file_time_type::clock::now() + std::chrono::seconds(++written));
}

BD_ON_BOTH_SERVERS(RemoteGameOn);

void RemoteGame::answers(const std::string& json) { writeFile(served / "answers.json", json); }

bool RemoteGame::fetchDone() const { return log::contains("interstitialAD: "); }

int RemoteGame::logLinesWith(const std::string& text) const {
  int n = 0;
  // Counts lines, not occurrences: a line holding the text twice adds one.
  for (const auto& l : log::lines()) n += l.find(text) != std::string::npos;
  return n;
}

}  // namespace bd::test
