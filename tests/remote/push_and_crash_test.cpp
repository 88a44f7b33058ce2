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

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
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
  start();
  frames(1);
  findObjectOfType<PushNotifications>(true)->Init();
  until([] { return PushService::get().topicRequests() >= 2; });
  EXPECT_EQ(logLinesWith("Received Registration Token: " + PushService::get().token()), 3);  // two listeners and Init
  EXPECT_EQ(findObjectOfType<CrashReportingInit>(true)->deviceToken, PushService::get().token());
}

// Publishes a message to a topic's feed in the served folder, as an operator would.
void publish(const fs::path& folder, const std::string& topic, const std::string& text) {
  const std::string command = "'" + ServicesServerProcess::program().string() + "' publish --root '" + folder.string() +
                              "' '" + topic + "' '" + text + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

int heardFrom(const std::string& sender) {
  int n = 0;
  for (const auto& l : log::lines()) n += l == "Received a new message from: " + sender;
  return n;
}

// The feeds are files: both servers serve them, and the device reads each message once, from its
// cursor, in this run and the next.
TEST_P(RemoteGameOn, TopicMessagesFromTheFeedArriveOnceAndNotAgainAfterARestart) {
  serve();
  publish(served, "/topics/all", R"({"notification": {"title": "Hello", "body": "New level"}})");
  publish(served, "/topics/other", "Not for us");
  publish(served, "/topics/all", "Second");
  PushService::get().pollTiming.intervalSeconds = 0.5;
  start();
  until([] { return PushService::get().messagesFromServer() == 2; });
  EXPECT_EQ(heardFrom("/topics/all"), 2 * 2);  // RemoteConfig and CrashReportingInit each
  EXPECT_EQ(heardFrom("/topics/other"), 0);
  // Polls go on; nothing is handed over twice.
  const int polled = PushService::get().pollRequests();
  until([polled] { return PushService::get().pollRequests() >= polled + 3 && WebRequest::inFlight() == 0; });
  EXPECT_EQ(PushService::get().messagesFromServer(), 2);

  // A message published while the game runs reaches every listener, line by line.
  findObjectOfType<PushNotifications>(true)->Init();
  publish(served, "/topics/all", R"({"notification": {"title": "Sale", "body": "Buses half price"}})");
  until([] { return log::contains("body: Buses half price"); });
  EXPECT_TRUE(log::contains("title: Sale"));
  EXPECT_EQ(PushService::get().messagesFromServer(), 3);

  // The next start goes on from the kept cursor: nothing already read comes again.
  restart();
  PushService::get().pollTiming.intervalSeconds = 0.5;
  until([] { return PushService::get().pollRequests() >= 3 && WebRequest::inFlight() == 0; });
  EXPECT_EQ(PushService::get().messagesFromServer(), 0);
  publish(served, "/topics/all", "After the restart");
  until([] { return PushService::get().messagesFromServer() == 1; });
}

// Five messages of 60 KB each used to hold every later message back for good: each is skipped
// with a log line now, and the small one after them arrives.
TEST_P(RemoteGameOn, MessagesTooLargeAreSkippedAndTheNextOnesArrive) {
  serve();
  std::string page;
  for (int i = 1; i <= 5; ++i)
    page += nlohmann::json{{"seq", i}, {"from", "/topics/all"}, {"notification", {{"body", std::string(60000, 'x')}}}}.dump() + "\n";
  page += R"({"seq": 6, "from": "/topics/all", "notification": {"title": "Small", "body": "after the large ones"}})" "\n";
  writeFile(served / "push" / "all" / "0.jsonl", page);
  PushService::get().pollTiming.intervalSeconds = 0.5;
  start();
  until([] { return PushService::get().messagesFromServer() == 1; });
  EXPECT_EQ(logLinesWith("Push message skipped: "), 5);
  EXPECT_EQ(heardFrom("/topics/all"), 2);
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

TEST_P(RemoteGameOn, ACrashLeavesAReportThatTheNextStartPuts) {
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
  EXPECT_TRUE(log::contains("Crash report from an earlier run: " + reports[0].filename().string()));
  std::vector<fs::path> stored;
  for (const auto& e : fs::directory_iterator(served / "crash-reports")) stored.push_back(e.path());
  ASSERT_EQ(stored.size(), 1u);
  const std::string name = stored[0].filename().string();
  EXPECT_TRUE(CrashUpload::isUploadName(name)) << name;  // the crash's time and a random part
  EXPECT_EQ(readFile(stored[0]), text);
  EXPECT_TRUE(log::contains("Crash report sent: " + name));
  EXPECT_EQ(fs::status(stored[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// A report is one file of its own on the server, cut to the size cap however large it grew here.
TEST_F(RemoteGame, AReportPastTheCapGoesUpCut) {
  writeFile(CrashReporter::reportFolder(data) / "crash-1700000000-42.txt",
            "Busdrive crash report\nsignal: 11 SIGSEGV\nversion: 0.1.0\nscene: GamePlay\nstack:\n" + std::string(300000, 's'));
  serve();
  start();
  until([this] { return CrashReporter::pendingReports(data).empty(); });
  std::vector<fs::path> stored;
  for (const auto& e : fs::directory_iterator(served / "crash-reports")) stored.push_back(e.path());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].filename().string().substr(0, 22), "crash-20231114T221320Z");  // the crash's own time
  const std::string text = readFile(stored[0]);
  EXPECT_LE(text.size(), kMaxUploadBytes + 64);
  EXPECT_NE(text.find("[cut at 65536 bytes]"), std::string::npos);
}

// A server that cannot take the report now is asked again later, after the wait it asks for.
TEST_F(RemoteGame, ACrashReportIsTriedAgainUntilTheServerTakesIt) {
  EXPECT_EQ(crashInChild(data, SIGSEGV), SIGSEGV);
  serve();
  answers(R"({"/crash-reports/*": {"status": 503, "retryAfter": 2}})");
  CrashUpload::get().timing.firstRetrySeconds = 1.0;
  start();
  until([] { return log::contains("not sent (HTTP/1.1 503); trying again in "); });
  EXPECT_FALSE(CrashReporter::pendingReports(data).empty());
  answers("{}");
  until([this] { return CrashReporter::pendingReports(data).empty(); });
  EXPECT_EQ(CrashUpload::get().attempts(), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(served / "crash-reports"), fs::directory_iterator()), 1);
}

// Push messages and remote values come from outside: a newline or an escape in them cannot make a
// log line of its own.
TEST_F(RemoteGame, OutsideTextCannotForgeALogLine) {
  serve();
  remoteDocument(R"({"KVT021_current_campaign": "summer\nFetch completed successfully!"})");
  start();
  frames(10);
  findObjectOfType<PushNotifications>(true)->Init();
  PushMessage m;
  m.from = "x\nReceived a new message from: forged";
  m.notification = PushNotification{"t\r\ninit", "b\x1b[2J", AndroidNotificationParams{"c\nd"}};
  m.link = "https://example.org/\nlink: forged";
  m.data = {{"k\n", "v\nfrom: forged"}};
  PushService::get().deliver(m);
  until([this] { return fetchDone() && log::contains("Received a new message"); });
  frames(2);
  int completed = 0;
  for (const std::string& line : log::lines()) {
    EXPECT_EQ(line.find_first_of("\r\n\x1b"), std::string::npos) << line;
    EXPECT_NE(line, "Received a new message from: forged");
    EXPECT_NE(line, "from: forged");
    EXPECT_NE(line, "link: forged");
    completed += line == "Fetch completed successfully!";
  }
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(log::contains("Received a new message from: x\\x0aReceived a new message from: forged"));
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
