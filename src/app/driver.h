#pragma once
// SPDX-License-Identifier: Apache-2.0
// The headless driver: the game's test and automation interface. It reads one command a line
// (`#` starts a comment), runs the real game frame by frame and answers every command with one
// JSON line. The first failed `expect` (or `until`, or `press` of a button a player could not
// press) prints {"fail": LINE, "expected": ..., "actual": ...} and ends the run with exit code 1;
// an unknown command, object, type, field or operation, or arguments that do not fit, print
// {"error": ..., "kind": ...} and end it with exit code 2.
//
// Every command is one entry of a table: its name, its usage line, what it does and the function
// that runs it. `help`, `busdrive --help` and the error for an unknown command or for arguments
// that do not fit all come from that table. Replies never carry invalid UTF-8 (bad bytes read as
// U+FFFD), and text of the script that a reply echoes is cut to an excerpt.
#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

class Driver {
 public:
  using Json = nlohmann::json;
  using Args = std::vector<std::string>;

  // Why a command could not run; every kind ends a run with exit code 2.
  enum class ErrorKind {
    Usage,    // the arguments do not fit the command's usage line
    Unknown,  // names no command, type or object the game knows
    Missing,  // names something that is not there now (no live object, no such field or child)
    Range,    // a number outside what the command takes
    Failed,   // the game could not do it (a scene that does not load, a file not written)
  };
  static const char* kindName(ErrorKind kind);

  // A command's outcome: a reply line, or a failure (exit 1), or an error (exit 2), or the end.
  struct Reply {
    enum class Kind { Ok, Fail, Error, Quit } kind = Kind::Ok;
    ErrorKind errorKind = ErrorKind::Usage;  // what kind of error, for Kind::Error
    Json body = Json::object();
    bool withUsage = false;  // the table's usage line is added to the message
    static Reply ok(Json body = Json::object()) { return {Kind::Ok, ErrorKind::Usage, std::move(body)}; }
    static Reply fail(Json expected, Json actual);
    static Reply error(ErrorKind kind, const std::string& message);
    // The arguments do not fit: the reply names the command's usage line from the table, after
    // `detail` when there is one.
    static Reply usage(const std::string& detail = {});
    static Reply quit() { return {Kind::Quit, ErrorKind::Usage, Json{{"quit", true}}}; }
    std::string message() const;
  };

  using Handler = std::function<Reply(const Args& args, const std::string& rest)>;
  struct Command {
    std::string name;
    std::string usage;   // e.g. "frames N"
    std::string effect;  // one line for `help`
    Handler run;
  };

  // The most frames one `frames`, `wait` or `until` may run: a day of 1/60 s frames.
  static constexpr long long kMaxFrames = 60LL * 60 * 60 * 24;
  // Script text longer than this is cut to an excerpt where a reply repeats it.
  static constexpr std::size_t kEchoBytes = 160;

  Driver();

  // Adds a command to the table, or replaces the one of that name in place.
  void addCommand(Command command);
  const std::vector<Command>& commands() const { return m_commands; }
  const Command* findCommand(std::string_view name) const;
  // The table as `help` prints it: one {"usage", "effect"} a command.
  Json help() const;

  // Adds a key to `state` and to `state.KEY`.
  void addStateKey(const std::string& key, std::function<Json()> value);

  // Runs a script; returns the exit code (0, 1 or 2).
  int run(std::istream& in, std::ostream& out);
  // Runs one line; a blank line or a comment gives an Ok reply with a null body.
  Reply execute(const std::string& line, int lineNumber);
  // The reply line that `run` prints for a reply to `line` (number `lineNumber`).
  static std::string replyLine(const Reply& reply, const std::string& line, int lineNumber);

  // Why an expression could not be read: Unknown when it names nothing the game knows, Missing
  // when what it names is not there now (an `until` waits for Missing, not for Unknown).
  struct ExprError {
    ErrorKind kind = ErrorKind::Missing;
    std::string message;
  };
  bool evaluate(const std::string& expr, Json& value, ExprError& error);
  bool assign(const std::string& expr, const Json& value, ExprError& error);
  // The same, with the error's message only.
  bool evaluate(const std::string& expr, Json& value, std::string& error);
  bool assign(const std::string& expr, const Json& value, std::string& error);
  Json state() const;

  // Splits arguments: JSON strings, lists and objects stay whole; bare words stay words.
  static std::vector<std::string> split(const std::string& text);
  // A JSON literal, or the bare word as a string.
  static Json literal(const std::string& token);
  // A JSON string token stands for its text (paths with blanks are written in quotes).
  static std::string unquote(const std::string& token);
  // OP is == != < <= > >= contains; `known` is false for any other operator.
  static bool compare(const Json& actual, const std::string& op, const Json& expected, bool& known);
  // Script text as a reply may repeat it: whole when short, else its first kEchoBytes bytes (cut
  // on a character boundary) and the length.
  static std::string excerpt(std::string_view text);
  // JSON text with any invalid UTF-8 replaced, never an exception.
  static std::string dump(const Json& value);

  // Advances the game by one frame (the app sets this; headless runs step the runtime).
  std::function<void()> stepFrame;
  // Frames worth `seconds` of the fixed frame time, or -1 when that is not a count from 0 to
  // kMaxFrames.
  static long long framesFor(double seconds);

 private:
  void addCoreCommands();
  std::vector<Command> m_commands;
  std::vector<std::pair<std::string, std::function<Json()>>> m_state;
  std::size_t m_logMark = 0;
  friend struct DriverCore;
};

}  // namespace bd
