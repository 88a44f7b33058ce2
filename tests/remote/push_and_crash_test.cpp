// SPDX-License-Identifier: Apache-2.0
// Push messages from the services server and the driver, and crash reports across a start.
#include "remote_fixture.h"

#include "app/app.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/net/web_request.h"
#include "platform/device/device.h"
#include "remote/service_listeners.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace bd::test {
namespace {
namespace fs = std::filesystem;

TEST(PushLines, EachPartOfAMessageIsItsOwnLineInOrder) {
  EXPECT_EQ(pushMessageLines(PushMessage{}), std::vector<std::string>{"Received a new message"});
  PushMessage full;
  full.from = "/topics/all";
  full.notification = PushNotification{"Sale", "Buses half price", AndroidNotificationParams{"offers"}};
  full.link = "https://busdrive.example.org/sale";
  full.data = {{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(pushMessageLines(full),
            (std::vector<std::string>{"Received a new message", "title: Sale", "body: Buses half price",
                                      "android channel_id: offers", "from: /topics/all",
                                      "link: https://busdrive.example.org/sale", "data:", "  b: 2", "  a: 1"}));
}

TEST_F(RemoteGame, TheTokenReachesBothListenersWhoSubscribeToTheTopic) {
  serve();
  writeFile(served / "push_messages.json",
            std::string(R"([{"to": "/topics/all", "notification": {"title": "Hello", "body": "New level"}},
                            {"to": "/topics/other", "notification": {"title": "Not for us"}}])"));
  start();
  frames(1);
  findObjectOfType<PushNotifications>(true)->Init();
  until([] { return PushService::get().topicRequests() >= 2; });
  EXPECT_EQ(logLinesWith("Received Registration Token: " + PushService::get().token()), 3);  // two listeners and Init
  EXPECT_EQ(findObjectOfType<CrashReportingInit>(true)->deviceToken, PushService::get().token());
}

// The messages are written while the server runs. The game's first poll goes out before its
// listeners have subscribed to the topic, so the message to this device alone comes with that
// first answer and the topic's earlier message with a later one.
TEST_F(RemoteGame, TopicAndDeviceMessagesFromTheServerArriveOnce) {
  serve();
  const std::string token = PushService::get().token();
  writeFile(served / "push_messages.json",
            R"([{"to": "/topics/all", "notification": {"title": "Hello", "body": "New level"}},
                {"to": "/topics/other", "from": "/topics/other"},
                {"to": ")" + token + R"(", "notification": {"title": "Just you"}}])");
  start();
  until([&token] {
    return log::contains("Received a new message from: /topics/all") &&
           log::contains("Received a new message from: " + token);
  });
  EXPECT_FALSE(log::contains("Received a new message from: /topics/other"));
  // Polls go on; nothing is handed over twice.
  const int heard = logLinesWith("Received a new message from: ");
  const double later = Time::realtimeSinceStartup() + 3 * PushService::get().pollSeconds;
  until([later] { return Time::realtimeSinceStartup() > later && WebRequest::inFlight() == 0; });
  EXPECT_EQ(logLinesWith("Received a new message from: "), heard);
  EXPECT_EQ(PushService::get().messagesFromServer(), 2);

  // A message posted to the server while the game runs reaches every listener, line by line.
  findObjectOfType<PushNotifications>(true)->Init();
  auto posted = WebRequest::post(server.address() + "/push",
                                 R"({"to": "/topics/all", "notification": {"title": "Sale", "body": "Buses half price"}})",
                                 "application/json");
  until([] { return log::contains("body: Buses half price"); });
  EXPECT_FALSE(posted->serverError);
  EXPECT_TRUE(log::contains("title: Sale"));
  EXPECT_EQ(PushService::get().messagesFromServer(), 3);
}

TEST_F(RemoteGame, ADriverPushReachesTheListenersAtTheNextFrame) {
  start();
  frames(10);  // the listeners subscribe once the services are checked (and 0.1 s later)
  findObjectOfType<PushNotifications>(true)->Init();
  PushMessage m;
  m.from = "driver";
  PushService::get().deliver(m);
  EXPECT_FALSE(log::contains("from: driver"));
  frames(1);
  EXPECT_TRUE(log::contains("from: driver"));
  EXPECT_EQ(logLinesWith("Received a new message from: driver"), 2);  // RemoteConfig and CrashReportingInit
}

// A child process of the test installs the handlers and faults, as the game would.
int crashInChild(const fs::path& data, int signal) {
  CrashReporter::install(data);
  CrashReporter::noteScene("GamePlay");
  const pid_t child = ::fork();
  if (child == 0) {
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST_F(RemoteGame, ACrashLeavesAReportThatTheNextStartPosts) {
  EXPECT_EQ(crashInChild(data, SIGSEGV), SIGSEGV);
  const auto reports = CrashReporter::pendingReports(data);
  ASSERT_EQ(reports.size(), 1u);
  const std::string text = readFile(reports[0]);
  EXPECT_NE(text.find("signal: 11 SIGSEGV"), std::string::npos);
  EXPECT_NE(text.find("scene: GamePlay"), std::string::npos);
  EXPECT_NE(text.find("version: "), std::string::npos);
  EXPECT_NE(text.find("stack:\n"), std::string::npos);

  serve();
  start();
  until([this] { return CrashReporter::pendingReports(data).empty(); });  // removed once the server has it
  EXPECT_EQ(readFile(served / "crash-reports" / "report-1.txt"), text);
  EXPECT_TRUE(log::contains("Crash report from an earlier run: " + reports[0].filename().string()));
  EXPECT_TRUE(log::contains("Crash report sent: " + reports[0].filename().string()));
}

TEST_F(RemoteGame, WithoutConsentACrashReportIsLoggedAndKeptHere) {
  EXPECT_EQ(crashInChild(data, SIGABRT), SIGABRT);
  SettingsStore::instance().setInt("NoAdsAllow", 1);
  serve();
  start();
  until([] { return log::contains("Crash report from an earlier run"); });
  EXPECT_TRUE(CrashReporter::pendingReports(data).empty());
  frames(10);
  EXPECT_FALSE(fs::exists(served / "crash-reports"));
  bool kept = false;
  for (const auto& e : fs::directory_iterator(CrashReporter::reportFolder(data))) kept |= e.path().extension() == ".logged";
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace bd::test
