#pragma once
// The one logging facade of the game and the runtime. Lines go to stderr and to a log file in the
// data directory (spdlog underneath), and every line of the run is kept in memory so the headless
// driver and the tests can look for them.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bd::log {

enum class Level { Info, Warning, Error };

void info(std::string_view line);
void warn(std::string_view line);
void error(std::string_view line);
void write(Level level, std::string_view line);

// Starts writing to `file` as well (creates its folder). Safe to call more than once.
void openFile(const std::filesystem::path& file);
// Quiets stderr (tests and the driver keep their output clean); lines are still kept in memory.
void setEcho(bool toStderr);

// `text` for a log line when it comes from outside: control characters and bytes outside
// printable ASCII become \xNN, and it is cut after `maxBytes` bytes ("..." marks the cut).
std::string printable(std::string_view text, std::size_t maxBytes = 400);

// Every line of the run, in order, as written (without level prefix).
std::vector<std::string> lines();
std::size_t lineCount();
std::vector<std::string> linesSince(std::size_t index);
bool contains(std::string_view text);
// Forgets the in-memory lines (tests start clean).
void clearMemory();

}  // namespace bd::log
