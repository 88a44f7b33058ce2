// SPDX-License-Identifier: Apache-2.0
// The command line: one table of options feeds both the usage text of --help and the parsing, as
// the driver's command table feeds its help.
#include "app/app.h"
#include "app/version.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

namespace bd {
namespace {

// What an option does with its value (empty for a flag): nothing to report, or the exit code.
using Apply = std::optional<int> (*)(Options& o, const std::string& value);

// One row of the option table. parseOptions looks at the first character of value to decide
// whether to take another argument, and printUsage loops over description, so value must never be
// null and a row with an empty description would not show in --help.
struct Option {
  const char* name;
  const char* value;                      // the value's placeholder; empty: a flag
  std::vector<const char*> description;  // the first line beside the name, the rest below it
  Apply apply;
};

// Accepts s only if the whole of it is a decimal int: from_chars stops at the first character it
// can't use, so "12x" leaves p short of the end and fails. Blanks in front, a plus sign, an empty
// string and an overflowing number fail too; a minus sign passes, so callers check the range
// themselves.
bool parseInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// A level or bus number: a whole number from 0.
std::optional<int> index(int& out, const std::string& v) {
  if (parseInt(v, out) && out >= 0) return std::nullopt;
  // Not an exit code: parseOptions turns a negative result into badArgument, which can name the
  // option, as index doesn't know it.
  return -1;  // the caller reports it as a bad argument
}

// Splits at the first x: "1280x720" gives "1280" and "720", while "1280x720x2" fails because
// parseInt refuses "720x2". The limits themselves are allowed.
std::optional<int> windowSize(Options& o, const std::string& v) {
  const auto x = v.find('x');
  // The npos test has to come first, since x + 1 would wrap round to 0 without an x.
  if (x == std::string::npos || !parseInt(v.substr(0, x), o.width) || !parseInt(v.substr(x + 1), o.height) ||
      o.width < 320 || o.height < 200 || o.width > 16384 || o.height > 16384) {
    std::cerr << "busdrive: --window takes WIDTHxHEIGHT, e.g. 1280x720\n";
    return 2;
  }
  return std::nullopt;
}

std::optional<int> after(Options& o, const std::string& v) {
  char* end = nullptr;
  o.screenshotAfter = std::strtod(v.c_str(), &end);
  // strtod leaves end at the first character it did not use, so "2.5" passes and "2s" is refused.
  if (!end || *end || o.screenshotAfter < 0) {
    std::cerr << "busdrive: --after takes a number of seconds\n";
    return 2;
  }
  return std::nullopt;
}

// Built on the first call and constant from then on, so the pointers find returns stay valid. The
// lambdas spell out their return type because a bare nullopt would give them another type than
// Apply.
const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"--headless", "", {"run without a window (same scenes, physics and rules)"},
       [](Options& o, const std::string&) -> std::optional<int> { o.headless = true; return std::nullopt; }},
      {"--script", "FILE|-", {"headless: run driver commands from FILE or standard input"},
       [](Options& o, const std::string& v) -> std::optional<int> { o.script = v; return std::nullopt; }},
      {"--demo", "", {"headless: let the autopilot drive the first simple level"},
       [](Options& o, const std::string&) -> std::optional<int> { o.demo = true; return std::nullopt; }},
      {"--assets", "DIR", {"read the game's scenes and models from DIR",
                           "(default: found beside the program or where it was installed)"},
       [](Options& o, const std::string& v) -> std::optional<int> { o.assets = v; return std::nullopt; }},
      {"--data-dir", "DIR", {"keep settings and logs in DIR", "(default $XDG_DATA_HOME/busdrive or ~/.local/share/busdrive)"},
       [](Options& o, const std::string& v) -> std::optional<int> { o.dataDir = v; return std::nullopt; }},
      {"--fresh", "", {"start with empty data (a new temporary folder unless --data-dir)"},
       [](Options& o, const std::string&) -> std::optional<int> { o.fresh = true; return std::nullopt; }},
      {"--level", "N", {"start level N directly in the gameplay scene (0-4 stairs, 5-14 simple)"},
       [](Options& o, const std::string& v) { return index(o.level, v); }},
      {"--vehicle", "V", {"with --level: drive bus V"}, [](Options& o, const std::string& v) { return index(o.vehicle, v); }},
      {"--window", "WxH", {"window size (default 1280x720)"}, windowSize},
      {"--fullscreen", "", {"start in full screen (F11 switches)"},
       [](Options& o, const std::string&) -> std::optional<int> { o.fullscreen = true; return std::nullopt; }},
      {"--screenshot", "FILE", {"write a PNG of the frame after --after seconds, then quit"},
       [](Options& o, const std::string& v) -> std::optional<int> { o.screenshot = v; return std::nullopt; }},
      {"--after", "SECONDS", {"when to take the screenshot (default 1)"}, after},
      {"--export", "FILE", {"write the whole progress to FILE, then quit"},
       [](Options& o, const std::string& v) -> std::optional<int> { o.exportFile = v; return std::nullopt; }},
      {"--import", "FILE", {"replace the progress with FILE's, once all of it is checked (the",
                            "progress before is kept as a backup in the data folder's saves/)"},
       [](Options& o, const std::string& v) -> std::optional<int> { o.importFile = v; return std::nullopt; }},
  };
  return table;
}

// Matches the whole name exactly, so "--level=3" is not found; the value has to be the next
// argument.
const Option* find(std::string_view name) {
  for (const Option& o : options())
    if (name == o.name) return &o;
  return nullptr;
}

void printUsage() {
  constexpr std::size_t kColumn = 23;  // where the descriptions start, after two blanks
  std::cout << "Busdrive - drive a bus through timed levels.\n\nUsage: busdrive [options]\n\n";
  for (const Option& o : options()) {
    std::string left = o.name;
    if (*o.value) left += std::string(" ") + o.value;
    // Pads to the column but leaves at least one blank: "--window WxH" is 12 characters and grows
    // to 23, while a text of 23 or more gets a single blank and pushes its description right.
    left.resize(std::max(left.size() + 1, kColumn), ' ');
    for (std::size_t i = 0; i < o.description.size(); ++i)
      std::cout << "  " << (i == 0 ? left : std::string(kColumn, ' ')) << o.description[i] << "\n";
  }
  std::cout << "  --help, --version\n\nThe headless driver reads one command a line and answers each with one JSON line:\n";
  // The commands are listed as the driver adds them, which reads the platform's settings: --help
  // comes before the App, so the listing has an engine of its own.
  Engine engine;
  for (const Driver::Json& c : driverCommands())
    std::cout << "  " << c["usage"].get<std::string>() << "\n      " << c["effect"].get<std::string>() << "\n";
}

std::optional<int> badArgument(const std::string& a) {
  std::cerr << "busdrive: unknown or incomplete argument '" << a << "' (see --help)\n";
  return 2;
}

}  // namespace

// Returns nullopt when the program should go on, otherwise the code main exits with: 0 after
// --help or --version, 2 after a bad argument. Arguments apply from left to right, so a repeated
// option keeps its last value, and o may be partly filled when an error ends the loop.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      printUsage();
      return 0;
    }
    if (a == "--version") {
      std::cout << versionText() << "\n";
      return 0;
    }
    const Option* option = find(a);
    if (!option) return badArgument(a);
    std::string value;
    if (*option->value) {
      if (i + 1 >= argc) return badArgument(a);
      // The next argument is taken whatever it looks like, which lets "--script -" through;
      // "--script --headless" would likewise use "--headless" as the file.
      value = argv[++i];
    }
    if (auto exit = option->apply(o, value)) return *exit < 0 ? badArgument(a) : exit;
  }
  // Rules between options wait until the loop is done, so their order on the command line doesn't
  // matter.
  if (!o.exportFile.empty() && !o.importFile.empty()) {
    std::cerr << "busdrive: --export and --import go one at a time\n";
    return 2;
  }
  if (!o.script.empty() && !o.headless) {
    std::cerr << "busdrive: --script needs --headless\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace bd
