// SPDX-License-Identifier: Apache-2.0
// The driver's table of commands, the reading of a script line and the reply lines.
#include "app/driver.h"

#include "platform/core/runtime.h"

#include <cmath>
#include <istream>
#include <ostream>

namespace bd {

namespace {

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Text of blanks only has no first character to start from, and substr throws when its start
  // lies beyond the end.
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// The line without its comment: a '#' inside a JSON string is text, not a comment.
std::string withoutComment(const std::string& line) {
  bool inString = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) inString = !inString;
    if (line[i] == '#' && !inString) return line.substr(0, i);
  }
  return line;
}

std::string commandNames(const std::vector<Driver::Command>& commands) {
  std::string names;
  for (const Driver::Command& c : commands) names += (names.empty() ? "" : ", ") + c.name;
  return names;
}

}  // namespace

const char* Driver::kindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Usage: return "usage";
    case ErrorKind::Unknown: return "unknown";
    case ErrorKind::Missing: return "missing";
    case ErrorKind::Range: return "range";
    case ErrorKind::Failed: return "failed";
  }
  return "error";
}

Driver::Reply Driver::Reply::fail(Json expected, Json actual) {
  // `expected` can hold script text, so a string is cut to an excerpt; `actual` goes in whole.
  if (expected.is_string()) expected = excerpt(expected.get<std::string>());
  return {Kind::Fail, ErrorKind::Usage, Json{{"expected", std::move(expected)}, {"actual", std::move(actual)}}};
}

Driver::Reply Driver::Reply::error(ErrorKind kind, const std::string& message) {
  return {Kind::Error, kind, Json{{"error", message}}};
}

// The command is not known here, so the flag asks `execute` to add its usage line.
Driver::Reply Driver::Reply::usage(const std::string& detail) {
  Reply r = error(ErrorKind::Usage, detail);
  r.withUsage = true;
  return r;
}

std::string Driver::Reply::message() const {
  const auto it = body.find("error");
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Driver::excerpt(std::string_view text) {
  if (text.size() <= kEchoBytes) return std::string(text);
  // The text is longer than kEchoBytes, so the byte at `cut` exists; it is the first one dropped.
  // A two-byte character at bytes 159 and 160 moves the cut from 160 to 159.
  std::size_t cut = kEchoBytes;
  // Back to the start of a character, so the cut does not split one.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

// The -1 keeps the text on one line, as a reply must be. Without the replace handler, dump throws
// on invalid UTF-8.
std::string Driver::dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

long long Driver::framesFor(double seconds) {
  const double frameTime = Runtime::get().fixedFrameTime();
  // Written as negations so that NaN, for which both comparisons are false, is refused too.
  if (!(seconds >= 0) || !(frameTime > 0)) return -1;
  // Part of a frame counts as a whole one: at 1/60 s, 0.51 s is 30.6 frames and gives 31. The 1e-9
  // keeps rounding noise, such as 30.0000000001, from adding a frame.
  const double frames = std::ceil(seconds / frameTime - 1e-9);
  // Compared as doubles first: converting a value beyond the integer range is undefined.
  if (!(frames <= static_cast<double>(kMaxFrames))) return -1;
  return std::max(0LL, static_cast<long long>(frames));
}

Driver::Driver() { addCoreCommands(); }

void Driver::addCommand(Command command) {
  for (Command& c : m_commands)
    if (c.name == command.name) {
      c = std::move(command);
      return;
    }
  // Growth may move the entries, so a pointer from findCommand holds only until the next addition.
  // `execute` keeps one while the handler runs, so a handler must not add commands.
  m_commands.push_back(std::move(command));
}

const Driver::Command* Driver::findCommand(std::string_view name) const {
  for (const Command& c : m_commands)
    if (c.name == name) return &c;
  return nullptr;
}

Driver::Json Driver::help() const {
  Json list = Json::array();
  for (const Command& c : m_commands) list.push_back({{"usage", c.usage}, {"effect", c.effect}});
  return list;
}

void Driver::addStateKey(const std::string& key, std::function<Json()> value) {
  for (auto& [k, v] : m_state)
    if (k == key) {
      v = std::move(value);
      return;
    }
  m_state.emplace_back(key, std::move(value));
}

// Calls every key's function anew. Reading a single `state.KEY` goes through here too, so each
// function should be cheap and free of side effects.
Driver::Json Driver::state() const {
  Json s = Json::object();
  for (const auto& [k, v] : m_state) s[k] = v();
  return s;
}

Driver::Reply Driver::execute(const std::string& rawLine, int) {
  const std::string line = trim(withoutComment(rawLine));
  if (line.empty()) return Reply{Reply::Kind::Ok, ErrorKind::Usage, Json()};
  const auto space = line.find_first_of(" \t");
  const std::string name = line.substr(0, space);
  // For "wait 2 # x" the name is "wait" and `rest` is "2". With no blank in the line, `space` is
  // npos and the substr above took the whole line as the name.
  const std::string rest = space == std::string::npos ? "" : trim(line.substr(space + 1));
  const Command* command = findCommand(name);
  if (!command)
    return Reply::error(ErrorKind::Unknown, "unknown command '" + excerpt(name) + "' (commands: " +
                                                commandNames(m_commands) + "; `help` gives their usage)");
  Reply reply;
  try {
    reply = command->run(split(rest), rest);
  } catch (const std::exception& e) {
    // A fault of the driver or the game must not take the run down without a reply.
    reply = Reply::error(ErrorKind::Failed, std::string("the command stopped: ") + e.what());
  }
  // `wait abc` gives "SECONDS is a number; usage: wait SECONDS"; a bare `wait` gives just "usage:
  // wait SECONDS".
  if (reply.kind == Reply::Kind::Error && reply.withUsage) {
    const std::string detail = reply.message();
    reply.body["error"] = (detail.empty() ? "" : detail + "; ") + "usage: " + command->usage;
  }
  return reply;
}

std::string Driver::replyLine(const Reply& r, const std::string& line, int n) {
  Json body;
  switch (r.kind) {
    case Reply::Kind::Ok:
    case Reply::Kind::Quit:
      body = {{"line", n}};
      // `update` overwrites equal keys, so a body with a "line" of its own would replace the
      // number.
      body.update(r.body);
      break;
    case Reply::Kind::Fail:
      body = {{"fail", n}, {"command", excerpt(trim(line))}};
      body.update(r.body);
      break;
    case Reply::Kind::Error:
      body = {{"error", r.message()}, {"kind", kindName(r.errorKind)}, {"line", n}, {"command", excerpt(trim(line))}};
      break;
  }
  return dump(body);
}

int Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number matches the script's own lines.
    ++n;
    const Reply r = execute(line, n);
    if (r.body.is_null()) continue;  // blank or comment
    // std::endl flushes, so a program reading through a pipe gets the reply before the next
    // command is read.
    out << replyLine(r, line, n) << std::endl;
    switch (r.kind) {
      case Reply::Kind::Ok: break;
      case Reply::Kind::Quit: return 0;
      case Reply::Kind::Fail: return 1;
      case Reply::Kind::Error: return 2;
    }
  }
  return 0;
}

}  // namespace bd
