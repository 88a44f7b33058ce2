#pragma once
// SPDX-License-Identifier: Apache-2.0
// A game started from its own start-up scene, with a data folder of its own and a services server
// on loopback over a folder the test fills.
#include "net_fixtures.h"
#include "nginx_process.h"
#include "platform/services/remote_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bd::test {

class RemoteGame : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The services server over `served`, and the game pointed at it.
  void serve();
  // The game's start: the real start-up scene.
  void start();
  // A later start of the game in the same data folder: memory forgotten, files kept.
  void restart();
  void frames(int n);
  // Steps frames until `done`; fails the test after a generous wall-clock limit.
  void until(const std::function<bool()>& done);
  void remoteDocument(const std::string& parametersJson);
  void answers(const std::string& json);
  bool fetchDone() const;
  int logLinesWith(const std::string& text) const;

  std::filesystem::path data, served;
  TestServer server;
};

// The same game against each of the two servers: busdrive-services and nginx over the same folder.
class RemoteGameOn : public RemoteGame, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    server.kind = GetParam();
    if (server.kind == ServerKind::Nginx && NginxProcess::program().empty()) GTEST_SKIP() << "nginx is not installed";
    RemoteGame::SetUp();
  }
};

#define BD_ON_BOTH_SERVERS(Suite)                                                                       \
  INSTANTIATE_TEST_SUITE_P(Servers, Suite, ::testing::Values(ServerKind::Services, ServerKind::Nginx), \
                           [](const auto& info) { return std::string(serverName(info.param)); })

}  // namespace bd::test
