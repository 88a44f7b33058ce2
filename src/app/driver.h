#pragma once
// The headless driver: the game's test and automation interface. It reads one command a line
// (`#` starts a comment), runs the real game frame by frame and answers every command with one
// JSON line. The first failed `expect` (or `until`, or `press` of a button a player could not
// press) prints {"fail": LINE, "expected": ..., "actual": ...} and ends the run with exit code 1;
// an unknown command, object, type, field or operation prints {"error": ...} and exits with 2.
#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace bd {

class Driver {
 public:
  using Json = nlohmann::json;
  // A command's outcome: a reply line, or a failure (exit 1), or an error (exit 2).
  struct Reply {
    enum class Kind { Ok, Fail, Error, Quit } kind = Kind::Ok;
    Json body = Json::object();
    static Reply ok(Json body = Json::object()) { return {Kind::Ok, std::move(body)}; }
    static Reply error(const std::string& message) { return {Kind::Error, Json{{"error", message}}}; }
    static Reply fail(Json expected, Json actual) {
      return {Kind::Fail, Json{{"expected", std::move(expected)}, {"actual", std::move(actual)}}};
    }
  };
  using Handler = std::function<Reply(const std::vector<std::string>& args, const std::string& rest)>;

  Driver();

  // Adds (or replaces) a command; the subsystems' commands are added by the app.
  void addCommand(const std::string& name, Handler handler);
  // Adds a key to `state` and to `state.KEY`.
  void addStateKey(const std::string& key, std::function<Json()> value);

  // Runs a script; returns the exit code (0, 1 or 2).
  int run(std::istream& in, std::ostream& out);
  // Runs one line (tests); the reply is written to `out`.
  Reply execute(const std::string& line, int lineNumber);

  // Evaluates a `get` expression; false with `error` when it names nothing.
  bool evaluate(const std::string& expr, Json& value, std::string& error);
  bool assign(const std::string& expr, const Json& value, std::string& error);
  Json state() const;

  // Splits arguments: JSON strings, lists and objects stay whole; bare words stay words.
  static std::vector<std::string> split(const std::string& text);
  // A JSON literal, or the bare word as a string.
  static Json literal(const std::string& token);
  static bool compare(const Json& actual, const std::string& op, const Json& expected, bool& known);

  // Advances the game by one frame (the app sets this; headless runs step the runtime).
  std::function<void()> stepFrame;

 private:
  void addCoreCommands();
  Reply advanceUntil(const std::string& rest, int line);
  std::map<std::string, Handler> m_commands;
  std::vector<std::pair<std::string, std::function<Json()>>> m_state;
  std::size_t m_logMark = 0;
  int m_line = 0;
};

}  // namespace bd
