// SPDX-License-Identifier: Apache-2.0
// Links come from outside data (remote campaigns, scene fields): only web, store and plain mail
// links are opened, the log never carries a link's raw control characters, and the game waits
// for its own opener only.
#include "platform/core/log.h"
#include "platform/device/device.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bd {
namespace {

// The tests judge a link by what the log holds in memory, so SetUp clears it, and messages from an
// earlier test cannot satisfy a check. Headless mode is on by default here; the test that runs a
// real opener process turns it off itself.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    log::clearMemory();
    Device::resetForTests();
    Device::setHeadless(true);
  }
  void TearDown() override { Device::setHeadless(false); }
  static bool everyLogLinePrintable() {
    // The unsigned type matters: where char is signed, a UTF-8 byte such as 0xC3 would be -61,
    // fall below 0x20 and be taken for a control character.
    for (const std::string& line : log::lines())
      for (unsigned char c : line)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
  }
};

// The label becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
struct LinkCase {
  const char* label;
  std::string url;
  bool opened;
};

class Links : public LinkTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, OpenOnlyWebStoreAndPlainMailLinks) {
  const LinkCase& c = GetParam();
  Device::openLink(c.url);
  // The two checks together demand exactly one outcome: an opened link logs the first message and
  // not the second, a refused one the reverse.
  EXPECT_EQ(log::contains("Open link: "), c.opened) << c.url;
  EXPECT_EQ(log::contains("Not opening a link"), !c.opened);
  EXPECT_TRUE(everyLogLinePrintable());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Links,
    ::testing::Values(LinkCase{"Web", "https://example.com/games?id=7&from=menu", true},
                      LinkCase{"PlainWeb", "http://example.com", true},
                      LinkCase{"Store", "market://details?id=org.busdrive.game", true},
                      LinkCase{"MailAddress", "mailto:support@busdrive.example", true},
                      LinkCase{"MailAddresses", "mailto:a@example.com,b.c+d@mail.example.org", true},
                      LinkCase{"MailWithAttachment", "mailto:support@busdrive.example?attach=/etc/passwd", false},
                      LinkCase{"MailWithHeaders", "mailto:support@busdrive.example?subject=Hi&body=x", false},
                      LinkCase{"MailWithoutAddress", "mailto:?to=a@example.com", false},
                      LinkCase{"MailWithEscapes", "mailto:a%40b@example.com", false},
                      LinkCase{"ForgedLogLine", "https://example.com\n[error] Settings store wiped", false},
                      LinkCase{"CarriageReturn", "https://example.com\rx", false},
                      LinkCase{"Blank", "https://example.com/a b", false},
                      LinkCase{"Option", "--help", false},
                      LinkCase{"FilePath", "/etc/passwd", false},
                      LinkCase{"FileLink", "file:///etc/passwd", false},
                      LinkCase{"Script", "javascript:alert(1)", false},
                      LinkCase{"SchemeOnly", "https://", false},
                      LinkCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

// The newline must come out as \x0a and the backslash as \x5c. Escaping the backslash too keeps a
// link that literally contains "\x0a" distinct from one with a real newline. The thousand x's
// would push the line past 400 bytes if it were not cut.
TEST_F(LinkTest, ARefusedLinkIsLoggedEscapedAndCut) {
  Device::openLink("https://example.com\n[error] forged\\" + std::string(1000, 'x'));
  ASSERT_TRUE(log::contains("https://example.com\\x0a[error] forged\\x5c"));
  for (const std::string& line : log::lines()) EXPECT_LT(line.size(), 400u);
}

// A child of the game's own (another service's download, say) and the opener side by side.
TEST_F(LinkTest, OnlyTheOpenerIsWaitedFor) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bd-opener-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / "args";
  {
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
  }
  std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The directory goes first so that its xdg-open is found ahead of an installed one.
  setenv("PATH", (dir.string() + ":" + path).c_str(), 1);
  Device::setHeadless(false);

  const pid_t mine = fork();
  // Uses _exit so the child runs none of the test program's exit handlers and does not flush its
  // copied output buffers. The status 7 is checked again below.
  if (mine == 0) _exit(7);
  siginfo_t info{};
  // WNOWAIT leaves the child collectable. From here on, an opener that waited for any child at all
  // would take this one.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(mine), &info, WEXITED | WNOWAIT), 0);  // ended, not collected

  Device::openLink("mailto:help@example.com?attach=/etc/passwd");  // refused: no opener at all
  EXPECT_EQ(Device::openersRunning(), 0u);
  const std::string url = "https://example.com/more?a=1&b=2";
  Device::openLink(url);
  Device::openLink(url);  // the second link collects what the first has left
  int status = 0;
  // Returns the child's id only if nobody has collected it yet; otherwise it gives -1. It also has
  // to come before the loop below, whose P_ALL wait would keep returning at once for this child.
  EXPECT_EQ(waitpid(mine, &status, 0), mine) << "the game's own child was collected by the link opener";
  EXPECT_EQ(WEXITSTATUS(status), 7);

  // Both openers end; they are collected, and each got the link as one argument.
  for (int ended = 0; ended < 2;) {
    // Sleeps until some opener has ended but leaves it for Device to collect, which the count on
    // the next line shows.
    ASSERT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    const std::size_t before = Device::openersRunning();
    // Two openers were started, so one still running means one has ended, and none running ends
    // the loop.
    ended = 2 - static_cast<int>(before);
  }
  EXPECT_EQ(Device::openersRunning(), 0u);
  std::ifstream in(out);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1|" + url + "|");
  setenv("PATH", path.c_str(), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bd
