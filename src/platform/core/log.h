#pragma once
// SPDX-License-Identifier: Apache-2.0
// The one logging facade of the game and the runtime. Lines go to stderr and to a log file in the
// data directory (spdlog underneath), and the last kMemoryLines lines of the run are kept in memory
// so the headless driver and the tests can look for them (a long run keeps its memory bounded; the
// file keeps everything).
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bd {
class EnginePart;
}

namespace bd::log {

enum class Level { Info, Warning, Error };

// The log's state (its lines, files and echo), made by the engine.
EnginePart enginePart();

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

// How many of the latest lines are kept in memory.
inline constexpr std::size_t kMemoryLines = 20000;

// The lines kept, oldest first, as written (without level prefix).
std::vector<std::string> lines();
// Every line written since the start (or the last clearMemory), kept or not: a mark for linesSince.
std::size_t lineCount();
// The lines written from the mark `index` on that are still kept.
std::vector<std::string> linesSince(std::size_t index);
bool contains(std::string_view text);
// Forgets the in-memory lines (tests start clean).
void clearMemory();

}  // namespace bd::log
