// SPDX-License-Identifier: Apache-2.0
// busdrive-services against hostile neighbours: endless or huge heads, slow clients, crowds of
// connections, crash reports past every limit, and pushes from anyone but the operator. The
// server answers each at once or within its deadlines, and goes on serving a plain client.
#include "net_fixtures.h"
#include "platform/services/services_server_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

namespace bd::test {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Talks to a running server over raw loopback sockets, so that a request can be endless, cut short
// or sent a byte at a time. ask() carries one request through connectTo(), sendSome() and
// statusOf() and boils the exchange down to one number, which the tables of cases compare. The
// fixture gives a test its own folder and server; tests also plant files in that folder and read
// back what the server stored there. The key has to be in the environment when the server starts,
// and a restart needs it set again. The last test uses no sockets and runs the publish command
// from several threads at once.
constexpr const char* kKey = "operator-key-0123456789";

int portOf(const std::string& address) { return std::atoi(address.substr(address.rfind(':') + 1).c_str()); }

// The caller owns the returned descriptor and must close it; on failure it is closed here and -1
// comes back.
int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends as much of `data` as the server takes (it may close early), stopping at `deadline`.
void sendSome(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // Without MSG_NOSIGNAL, writing to a connection the server has already closed would raise
    // SIGPIPE and end the whole test program.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    // A failed send is no test failure: a server that refuses a request early stops reading it,
    // and its answer may still be waiting for statusOf().
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// The status of the answer on `fd`, or 0 when none came within `seconds`.
int statusOf(int fd, double seconds = 10.0) {
  std::string got;
  // The cast is needed because a duration in fractional seconds does not convert implicitly to the
  // clock's whole ticks.
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  char buf[4096];
  // Only the status line matters, so reading ends at the first line break and the rest of the
  // answer is left unread.
  while (Clock::now() < end && got.find("\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in slices of 100 ms brings the loop back to its deadline check, so a silent server
    // holds it at most about that much too long.
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the server closed, a negative value an error such as a reset; what arrived before
    // either is still parsed below.
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  // "HTTP/1.1 " is 9 characters long, so "HTTP/1.1 408 ..." is read from offset 9 and gives 408.
  // Anything that does not start that way counts as no answer.
  return got.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got.c_str() + 9) : 0;
}

// One request on a connection of its own: its status.
int ask(int port, const std::string& request, double seconds = 10.0) {
  const int fd = connectTo(port);
  // -1 keeps a failed connect apart from the 0 that stands for a connection without an answer.
  if (fd < 0) return -1;
  sendSome(fd, request);
  const int status = statusOf(fd, seconds);
  ::close(fd);
  return status;
}

std::string put(const std::string& path, const std::string& body) {
  return "PUT " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// An empty auth or type leaves its header out altogether, which is how the case without a key is
// made.
std::string post(const std::string& auth, const std::string& type, const std::string& body) {
  return "POST /push HTTP/1.1\r\nHost: x\r\n" + (auth.empty() ? "" : "Authorization: " + auth + "\r\n") +
         (type.empty() ? "" : "Content-Type: " + type + "\r\n") + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

class HostileNeighbours : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder("hostile");
    writeFile(folder / "hello.txt", std::string("hello"));
    ::setenv("BUSDRIVE_SERVICES_KEY", kKey, 1);
    std::string error;
    ASSERT_TRUE(server.start(folder, error)) << error;
    ::unsetenv("BUSDRIVE_SERVICES_KEY");
    port = portOf(server.address());
  }
  void TearDown() override {
    // The server stops first because it serves from the folder that is removed next.
    server.stop();
    fs::remove_all(folder);
  }
  int plainGet() { return ask(port, "GET /hello.txt HTTP/1.1\r\nHost: x\r\n\r\n"); }

  fs::path folder;
  ServicesServerProcess server;
  int port = 0;
};

TEST_F(HostileNeighbours, HeadsPastTheirBoundsAreRefusedAtOnce) {
  // No blank line ever closes this head, so the server cannot wait for the end of it and has to
  // refuse on size alone.
  std::string endless = "GET /hello.txt HTTP/1.1\r\n";
  for (int i = 0; i < 200000; ++i) endless += "X-Line-" + std::to_string(i) + ": y\r\n";  // 4 MB of header lines
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"header lines for ever", endless, 431},
      {"one header line of 1 MB", "GET / HTTP/1.1\r\nX: " + std::string(1 << 20, 'a') + "\r\n\r\n", 431},
      {"a request line of 1 MB", "GET /" + std::string(1 << 20, 'a') + " HTTP/1.1\r\n\r\n", 431},
      {"a chunked body", "PUT /crash-reports/a.txt HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 411},
      {"a body past its cap", put("/crash-reports/big.txt", std::string(300u << 10, 'r')), 413},
      {"no request line", "\r\n\r\n", 400},
      {"a length that is no number", "PUT /crash-reports/a.txt HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(port, c.request), c.status) << c.what;
  EXPECT_EQ(plainGet(), 200);
}

TEST_F(HostileNeighbours, SlowClientsAndCrowdsDoNotStarveAPlainClient) {
  // 40 clients that send a byte now and then, and 80 that connect and say nothing: more than the
  // server's 64 connections. A plain client is answered within the head deadline (5 s) at most.
  std::vector<int> slow;
  for (int i = 0; i < 120; ++i) {
    const int fd = connectTo(port);
    ASSERT_GE(fd, 0);
    // "G" and the "E"s that follow look like the start of a request line that never ends, so these
    // heads stay incomplete. Connecting must work even past the limit, since the refusal comes as
    // a status and not as a failed connect.
    if (i < 40) sendSome(fd, "G");
    slow.push_back(fd);
  }
  const auto start = Clock::now();
  int status = 0;
  while (status != 200 && Clock::now() - start < std::chrono::seconds(12)) {
    // One more byte for each slow client in every round: a server that restarted its deadline on
    // each byte would never get rid of them. Sends to those already closed just return.
    for (int i = 0; i < 40; ++i) sendSome(slow[static_cast<std::size_t>(i)], "E");
    status = plainGet();
  }
  EXPECT_EQ(status, 200);
  // The loop gives up after 12 s so that the test ends, while passing takes less than 8 s: the 5 s
  // head deadline and 3 s to spare.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(8));
  // The slow ones were told so and closed: 408 for a head not whole in time, 503 past the limit.
  int timedOut = 0, refused = 0;
  for (int fd : slow) {
    const int s = statusOf(fd, 8.0);
    timedOut += s == 408;
    refused += s == 503;
    ::close(fd);
  }
  EXPECT_GT(timedOut, 0);
  EXPECT_GT(refused, 0);
  // statusOf() gives 0 for a connection closed without a word, so the sum reaches 120 only if each
  // of them was told why.
  EXPECT_EQ(timedOut + refused, 120);
}

TEST_F(HostileNeighbours, CrashReportsArePrivateUniqueAndWithinBudget) {
  EXPECT_EQ(ask(port, put("/crash-reports/crash-1.txt", "first")), 201);
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"the same name again", put("/crash-reports/crash-1.txt", "second"), 409},
      {"a name that climbs out", put("/crash-reports/..%2Fhello.txt", "x"), 400},
      {"a hidden name", put("/crash-reports/.x", "x"), 400},
      {"read over HTTP", "GET /crash-reports/crash-1.txt HTTP/1.1\r\n\r\n", 404},
      {"the folder over HTTP", "GET /crash-reports/ HTTP/1.1\r\n\r\n", 404},
      {"a PUT anywhere else", put("/hello.txt", "x"), 405},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(port, c.request), c.status) << c.what;
  // The statuses alone would not show an overwrite, so both files are read back: neither the
  // repeated name nor the attempts on hello.txt may have changed them.
  EXPECT_EQ(readFile(folder / "crash-reports" / "crash-1.txt"), "first");
  EXPECT_EQ(readFile(folder / "hello.txt"), "hello");
  // The mask drops the set-id and sticky bits, leaving 0700 for the folder and 0600 for the
  // report.
  EXPECT_EQ(fs::status(folder / "crash-reports").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(folder / "crash-reports" / "crash-1.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A restart keeps what was stored: the same name is still taken.
  server.stop();
  ::setenv("BUSDRIVE_SERVICES_KEY", kKey, 1);
  std::string error;
  ASSERT_TRUE(server.start(folder, error)) << error;
  ::unsetenv("BUSDRIVE_SERVICES_KEY");
  // Nothing here relies on the restarted server getting the same port.
  port = portOf(server.address());
  EXPECT_EQ(ask(port, put("/crash-reports/crash-1.txt", "after a restart")), 409);

  // The count is bounded (1000 reports), and so is the folder's size (64 MB).
  for (int i = 0; i < 999; ++i) writeFile(folder / "crash-reports" / ("old-" + std::to_string(i)), std::string("r"));
  // crash-1.txt and the 999 planted files make 1000, so this would be report 1001. The files were
  // planted while the server ran, so a tally of its own uploads would miss them.
  EXPECT_EQ(ask(port, put("/crash-reports/one-more.txt", "x")), 507);
  // Emptying the folder takes the count out of play, so the next 507 can only come from the size.
  fs::remove_all(folder / "crash-reports");
  fs::create_directories(folder / "crash-reports");
  // Four files of 16 MB fill the 64 MB exactly, and a report of one byte is then too much.
  for (int i = 0; i < 4; ++i) writeFile(folder / "crash-reports" / ("large-" + std::to_string(i)), std::string(16u << 20, 'r'));
  EXPECT_EQ(ask(port, put("/crash-reports/one-more.txt", "x")), 507);
}

TEST_F(HostileNeighbours, PushesComeOnlyFromTheOperatorAsJson) {
  const std::string bearer = std::string("Bearer ") + kKey;
  const std::string message = R"({"notification": {"body": "hello"}})";
  // The wrong key differs in its last digit only and the short one is a true prefix, so a
  // comparison that stops early would let one of them through. Plain text and forms are the types
  // a web page may post to another site without a preflight.
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"no key", post("", "application/json", message), 401},
      {"a wrong key", post("Bearer operator-key-0123456780", "application/json", message), 401},
      {"a key cut short", post("Bearer operator-key", "application/json", message), 401},
      {"a web page's plain text", post(bearer, "text/plain", message), 415},
      {"a form", post(bearer, "application/x-www-form-urlencoded", message), 415},
      {"a web page's preflight", "OPTIONS /push HTTP/1.1\r\nOrigin: http://evil.example\r\n\r\n", 405},
      {"not a JSON object", post(bearer, "application/json", "[1]"), 400},
      {"the operator", post(bearer, "application/json; charset=utf-8", message), 201},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(port, c.request), c.status) << c.what;
  // One line numbered 1 shows that the refused pushes neither wrote to the feed nor used up a
  // number.
  const std::string feed = readFile(folder / "push" / "all" / "0.jsonl");
  EXPECT_EQ(std::count(feed.begin(), feed.end(), '\n'), 1);
  EXPECT_NE(feed.find("\"seq\":1"), std::string::npos);

  // Without a key set, nobody may push.
  server.stop();
  std::string error;
  ASSERT_TRUE(server.start(folder, error)) << error;
  // The key sent is the right one, yet the answer is 403 and not 401: with no key configured, no
  // credentials can help.
  EXPECT_EQ(ask(portOf(server.address()), post(bearer, "application/json", message)), 403);
}

// Publishers of one folder take turns: every message gets a number of its own, and a page holds
// at most 100 before it leads on to the next.
TEST(Feeds, PublishersInParallelNeverLoseOrShareANumber) {
  const fs::path folder = freshFolder("feeds");
  const std::string program = ServicesServerProcess::program().string();
  std::vector<std::thread> publishers;
  // Six threads send 40 messages each, 240 in all. Every message is a process of its own, so a
  // lock held inside one process would not keep the numbers apart.
  for (int p = 0; p < 6; ++p)
    publishers.emplace_back([&, p] {
      for (int i = 0; i < 40; ++i) {
        const std::string command = "'" + program + "' publish --root '" + folder.string() + "' /topics/all 'message " +
                                    std::to_string(p) + "-" + std::to_string(i) + "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
      }
    });
  for (auto& t : publishers) t.join();
  // Numbers start at 1, so slot 0 stays unused and 240 messages need 241 slots.
  std::vector<bool> seen(241, false);
  int pages = 0;
  for (int page = 0; fs::exists(folder / "push" / "all" / (std::to_string(page) + ".jsonl")); ++page, ++pages) {
    std::istringstream lines(readFile(folder / "push" / "all" / (std::to_string(page) + ".jsonl")));
    std::string line;
    int messages = 0;
    bool next = false;
    while (std::getline(lines, line)) {
      const auto j = nlohmann::json::parse(line);
      // The line that leads to the next page is no message: it has no number to check and does not
      // count towards the 100.
      if (j.contains("next")) {
        EXPECT_EQ(j["next"], page + 1);
        next = true;
        continue;
      }
      const long long seq = j["seq"].get<long long>();
      // These two assert rather than expect because seq is used as an index right after.
      ASSERT_GE(seq, 1);
      ASSERT_LE(seq, 240);
      EXPECT_FALSE(seen[static_cast<std::size_t>(seq)]) << seq;
      seen[static_cast<std::size_t>(seq)] = true;
      ++messages;
    }
    EXPECT_LE(messages, 100);
    // The link stands on a full page and on no other; a reader that finds none knows it has
    // reached the newest page.
    EXPECT_EQ(next, messages == 100) << "page " << page;
  }
  // 240 messages fill pages of 100, 100 and 40.
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), true), 240);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace bd::test
