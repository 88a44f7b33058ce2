// SPDX-License-Identifier: Apache-2.0
// The driver as outside input meets it: bytes that are not UTF-8, counts beyond any sensible run,
// huge lines and paths, unknown names; and its table of commands.
#include "app_fixture.h"

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <set>

namespace bd::test {
namespace {

// Feeds the driver malformed, oversized and unknown input and checks the replies, exit codes and
// frame counts that come back. Whole scripts go through run, which leaves the parsed replies for
// last to read; single lines go through line or ok where the kind or body of one reply matters. In
// the scripts here exit code 0 means that every line succeeded, 1 that an expectation or a wait
// failed, and 2 that a line was refused. The exact frame counts hold because the fixture runs no
// frame before the test does.
class DriverTest : public AppTest {
 protected:
  const Json& last() const { return replies.back(); }
  std::string lastError() const { return replies.back().value("error", ""); }
};

struct ScriptCase {
  const char* name;
  std::string script;
  int exitCode;
};

class BadBytesTest : public DriverTest, public ::testing::WithParamInterface<ScriptCase> {};

// Each of these once ended the run with an abort instead of a reply.
TEST_P(BadBytesTest, RepliesStayValidJsonAndSayWhatHappened) {
  EXPECT_EQ(run(GetParam().script), GetParam().exitCode);
  // last reads the back of replies, which is undefined on an empty vector, so the test must stop
  // here when nothing was kept.
  ASSERT_FALSE(replies.empty());
  EXPECT_NE(Driver::dump(last()).find("\xef\xbf\xbd"), std::string::npos) << "the bad byte reads as U+FFFD: " << last();
}

// The bytes 0xff and 0xfe occur nowhere in UTF-8. In StoredString 0xc3 opens a two-byte character
// but a quote follows it; in CutCharacter a whole é is followed by the first two bytes of a
// three-byte character. Storing such text succeeds, so those two scripts end with 0, and the
// replacement shows up in the reply to get.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadBytesTest,
    ::testing::Values(ScriptCase{"ExpectedValue", "pref set Music float 0.5\nexpect pref Music == nu\xff\n", 1},
                      ScriptCase{"ExpectedLogText", "expect-log \xff\n", 1},
                      ScriptCase{"UnknownCommand", "fly\xff away\n", 2},
                      ScriptCase{"UnknownObject", "get \xfe\xff.active\n", 2},
                      ScriptCase{"StoredString", "pref set Name string \"caf\xc3\"\nget pref Name\n", 0},
                      ScriptCase{"CutCharacter", "pref set Name string caf\xc3\xa9\xe2\x82\nget pref Name\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

class CountRangeTest : public DriverTest, public ::testing::WithParamInterface<const char*> {};

// A count beyond the bound is refused before any frame runs (it once converted an out-of-range
// double to an integer, which is undefined, and ran nothing).
TEST_P(CountRangeTest, IsRefusedAsOutOfRangeWithoutRunningAFrame) {
  EXPECT_EQ(run(GetParam()), 2);
  EXPECT_EQ(last().value("kind", ""), "range") << last();
  // The count starts at 0 for each test, so a single frame run before the refusal would show here.
  EXPECT_EQ(Runtime::get().frameCount(), 0u);
}

// At 60 frames a second the bound of 86400 seconds is 5184000 frames, so 5184001 and 86400.1 lie
// just past it. The twenty-digit count does not fit a 64-bit integer, and 2.5 is refused because
// frames come whole. The two until lines show that its time limit is held to a range as well, with
// or without a comparison.
INSTANTIATE_TEST_SUITE_P(Counts, CountRangeTest,
                         ::testing::Values("wait 1e18", "wait 86400.1", "wait -1", "frames -1", "frames 5184001",
                                           "frames 99999999999999999999", "frames 2.5",
                                           "until scene == \"MainMenu\" within 1e300", "until scene within -3"));

TEST_F(DriverTest, TheLargestCountsAreTakenAsGiven) {
  EXPECT_EQ(Driver::framesFor(86400.0), Driver::kMaxFrames);
  EXPECT_EQ(Driver::framesFor(0.5), 30);
  EXPECT_EQ(run("frames 0\nwait 0\nframes 2\nwait 0.05\n"), 0);
  // Zero counts are accepted and add nothing: 0 + 0 + 2 + 3 = 5, as 0.05 seconds is 3 frames.
  EXPECT_EQ(Runtime::get().frameCount(), 5u);
}

TEST_F(DriverTest, AHugeUnknownLineIsEchoedAsAnExcerpt) {
  // 8u << 20 is 8388608, the size that the excerpt has to state in place of the text it leaves
  // out.
  const std::string huge(8u << 20, 'x');
  EXPECT_EQ(run(huge + "\n"), 2);
  const std::string reply = Driver::dump(last());
  EXPECT_LT(reply.size(), 1500u);
  EXPECT_NE(reply.find("(8388608 bytes)"), std::string::npos) << reply;
  EXPECT_EQ(last().value("kind", ""), "unknown");
}

TEST_F(DriverTest, HugeArgumentsAreEchoedAsExcerptsToo) {
  const std::string big(1u << 20, 'y');
  // The long text stands in a different place each time: an object path, an expected value, the
  // argument of press and a log text. Only the size of the reply is checked, so the exit code is
  // ignored.
  for (const std::string& script : {"get " + big + ".active\n", "expect scene == \"" + big + "\"\n",
                                    "press " + big + "\n", "expect-log " + big + "\n"}) {
    run(script);
    EXPECT_LT(Driver::dump(last()).size(), 2000u) << Driver::excerpt(script);
  }
}

TEST_F(DriverTest, ExcerptsCutOnACharacterBoundary) {
  std::string text(Driver::kEchoBytes - 1, 'a');
  text += "\xc3\xa9tape";  // the two-byte é straddles the cut
  const std::string cut = Driver::excerpt(text);
  EXPECT_EQ(cut.substr(0, Driver::kEchoBytes - 1), std::string(Driver::kEchoBytes - 1, 'a'));
  // The é would fill bytes kEchoBytes - 1 and kEchoBytes, so it is dropped whole. The ellipsis
  // that follows the last 'a' takes three bytes in UTF-8, hence the length of 3.
  EXPECT_EQ(cut.substr(Driver::kEchoBytes - 1, 3), "…");
  EXPECT_EQ(Driver::excerpt("short"), "short");
}

// Object names may hold dots: a path is the longest dotted prefix that names an object, however
// long the rest of the expression is.
TEST_F(DriverTest, DottedNamesResolveToTheLongestObjectPrefix) {
  SceneObject* v = SceneObject::create("v1.2");
  SceneObject* panel = SceneObject::create("Panel.Inner", &v->transform());
  // The inactive v1 is a decoy: a lookup that stopped at the first dot would find it and then look
  // for '2' in it, instead of reporting v1.2 as active.
  SceneObject::create("v1")->setActive(false);
  panel->setActive(false);
  EXPECT_EQ(ok("get v1.2.active").value("value", Json()), true);
  EXPECT_EQ(ok("get v1.active").value("value", Json()), false);
  EXPECT_EQ(ok("get v1.2/Panel.Inner.active").value("value", Json()), false);
  std::string longPath = "v1.2";
  for (int i = 0; i < 5000; ++i) longPath += ".part";
  const Reply r = line("get " + longPath);
  EXPECT_EQ(r.kind, Reply::Kind::Error);
  // The message has to name the object that was found and the first part that failed, not the
  // whole path of 5000 parts.
  EXPECT_NE(r.message().find("'v1.2' has no property, behaviour or child 'part'"), std::string::npos) << r.message();
  std::string nowhere = "A";
  for (int i = 0; i < 5000; ++i) nowhere += ".A";
  EXPECT_EQ(line("get " + nowhere).errorKind, Driver::ErrorKind::Unknown);
}

// One until script with the exit code and the number of frames it should cost; 0 frames means that
// the line was refused without waiting.
struct UntilCase {
  const char* name;
  const char* script;
  int exitCode;
  long long frames;  // frames run before the answer
};

class UntilTest : public DriverTest, public ::testing::WithParamInterface<UntilCase> {};

// What names nothing the game knows ends the run at once; what is only not there yet is waited for.
TEST_P(UntilTest, WaitsOnlyForWhatCouldAppear) {
  EXPECT_EQ(run(GetParam().script), GetParam().exitCode) << last();
  EXPECT_EQ(static_cast<long long>(Runtime::get().frameCount()), GetParam().frames);
}

// MainScript is a known type with no live object yet, so the wait uses up its 0.5 seconds, which
// is 30 frames, and fails with 1. Holds ends at frame 12 of the 60 it may use, because the
// condition is tested between frames.
INSTANTIATE_TEST_SUITE_P(
    Conditions, UntilTest,
    ::testing::Values(UntilCase{"UnknownType", "until Wizard.level within 5\n", 2, 0},
                      UntilCase{"UnknownObject", "until NoSuchPanel.active within 5\n", 2, 0},
                      UntilCase{"NoLiveObjectYet", "until MainScript.health > 1 within 0.5\n", 1, 30},
                      UntilCase{"Holds", "until state.frame >= 12 within 1\n", 0, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, HelpListsEveryCommandOfTheDriversTable) {
  const Json commands = ok("help")["commands"];
  std::set<std::string> names;
  for (const Json& c : commands) {
    const std::string usage = c["usage"];
    // A usage starts with the command's name. For one without arguments find returns npos, and
    // substr then takes the whole text.
    names.insert(usage.substr(0, usage.find(' ')));
    EXPECT_FALSE(c["effect"].get<std::string>().empty()) << usage;
  }
  for (const char* name : {"scene", "frames", "wait", "until", "press", "call", "drive", "place", "autopilot", "get",
                           "set", "play", "expect", "expect-log", "pref", "device", "ads", "state", "log", "quit"})
    EXPECT_TRUE(names.count(name)) << name;
}

TEST_F(DriverTest, ErrorsComeWithTheirKindAndTheTablesUsage) {
  // says is matched as a part of the message, so the list of commands may grow after its first
  // entries. MainScript without a live object is Missing, while Wizard, which is no type at all,
  // is Unknown. In "play 3 9" level 3 is within 0 to 14, so the error must be about the vehicle.
  struct Case {
    const char* line;
    Driver::ErrorKind kind;
    const char* says;
  } cases[] = {
      {"flyaway 3", Driver::ErrorKind::Unknown, "unknown command 'flyaway' (commands: scene, frames,"},
      {"frames", Driver::ErrorKind::Usage, "usage: frames N"},
      {"wait soon", Driver::ErrorKind::Usage, "SECONDS is a number; usage: wait SECONDS"},
      {"drive gas=fast", Driver::ErrorKind::Usage, "gas takes a number; usage: drive gas=G"},
      {"get MainScript.health", Driver::ErrorKind::Missing, "no live MainScript"},
      {"play 99", Driver::ErrorKind::Range, "no level 99: MainScript.GameThings holds levels 0 to 14"},
      {"play 3 9", Driver::ErrorKind::Range, "no vehicle 9: MainScript.AllPlayers holds buses 0 to 8"},
      {"call Wizard.Fly", Driver::ErrorKind::Unknown, "unknown type 'Wizard'"},
  };
  for (const Case& c : cases) {
    const Reply r = line(c.line);
    EXPECT_EQ(r.kind, Reply::Kind::Error) << c.line;
    EXPECT_EQ(r.errorKind, c.kind) << c.line;
    EXPECT_NE(r.message().find(c.says), std::string::npos) << c.line << " -> " << r.message();
  }
}

TEST_F(DriverTest, TheCommandLineHelpListsTheDriversCommands) {
  const Json commands = driverCommands();
  std::set<std::string> usages;
  for (const Json& c : commands) usages.insert(c["usage"]);
  // Whole usage texts are compared here, so renaming an argument in the table breaks this test
  // even when the command works as before.
  EXPECT_TRUE(usages.count("play LEVEL [VEHICLE]"));
  EXPECT_TRUE(usages.count("screenshot FILE"));
  EXPECT_TRUE(usages.count("until EXPR [OP VALUE] within SECONDS"));
}

}  // namespace
}  // namespace bd::test
