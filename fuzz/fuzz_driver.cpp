// SPDX-License-Identifier: Apache-2.0
// Driver scripts are outside input: every line gets a reply or an error, never a crash. The
// driver carries the game's own commands too (levels, the bus's inputs, keys and pad, adverts,
// push messages, taps), bar those that leave the process or the fuzzer's time: a crash in a child,
// a services server, the soak, screenshots and progress files, the demo drive, and long waits.
#include "fuzz_support.h"

#include "app/app.h"
#include "app/driver.h"
#include "app/monkey.h"
#include "app/remote_commands.h"

#include <set>
#include <string>
#include <utility>
#include <sstream>

namespace {

// Frames are the game's time, not the parser's: an input gets a few (enough to load a scene and
// play into it), and the commands that step past them reply as from a game standing still.
constexpr int kFramesPerInput = 4;
// Lines run per input: what a short script does, long enough for a command to meet the state an
// earlier one left.
constexpr int kLinesPerInput = 8;
int framesLeft = 0;

bd::Driver& fuzzDriver() {
  static bd::Driver driver = [] {
    bd::Driver d;
    addGameCommands(d);
    addInputCommands(d);
    addRemoteCommands(d);
    addMonkeyCommands(d);
    d.stepFrame = [] {
      if (framesLeft <= 0) return;
      --framesLeft;
      bd::Runtime::get().frame();
    };
    return d;
  }();
  return driver;
}

// The command a line runs, read as the driver reads it: the comment cut off (a '#' outside a
// JSON string), then the first word. "crash#x" runs `crash`, so a look at the first word alone
// let the fuzzer fork a crashing child now and then.
std::pair<std::string, std::string> commandOf(const std::string& line) {
  std::string text = line;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) inString = !inString;
    if (text[i] == '#' && !inString) {
      text.resize(i);
      break;
    }
  }
  std::istringstream words(text);
  std::string first, second;
  words >> first >> second;
  return {first, second};
}

// Lines that would leave the process or run for long (they are tested elsewhere).
bool skipped(const std::string& line) {
  static const std::set<std::string> kLeaving = {"wait", "frames", "until", "quit", "monkey", "crash", "remote",
                                                 "screenshot", "progress"};
  const auto [first, second] = commandOf(line);
  return kLeaving.contains(first) || (first == "autopilot" && second.starts_with("demo"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bd::fuzz::setUp();
  bd::Driver& driver = fuzzDriver();
  framesLeft = kFramesPerInput;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  int n = 0;
  while (std::getline(in, line) && n < kLinesPerInput) {
    if (skipped(line)) continue;
    const bd::Driver::Reply r = driver.execute(line, ++n);
    if (r.body.is_null()) continue;  // a blank line or a comment: no reply
    // Every reply is one line of valid JSON text.
    const std::string text = bd::Driver::replyLine(r, line, n);
    if (text.find('\n') != std::string::npos || !nlohmann::json::accept(text)) __builtin_trap();
  }
  return 0;
}
