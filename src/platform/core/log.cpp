// SPDX-License-Identifier: Apache-2.0
#include "platform/core/log.h"

#include "platform/core/installed.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace bd::log {
namespace {

// Keeps the log of one engine: write adds each line to a bounded memory, echoes it to stderr if
// asked, and sends it to a file once openFile has succeeded. Functions that need this state check
// the slot first and, with no engine, do nothing or return an empty result, except write, which
// prints to stderr. The mutex is held while the sinks are written too, so memory, console and file
// get lines in the same order.
struct State {
  std::mutex mutex;
  std::deque<std::string> lines;  // the last kMemoryLines lines
  std::size_t forgotten = 0;       // lines dropped from the front since the last clearMemory
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  bool echo = true;
};

Installed<State> g_state;  // made by the engine

// With no engine (before it is made, after it has gone) lines go to stderr and nowhere else.
State& state() { return *g_state; }

spdlog::level::level_enum toSpd(Level level) {
  switch (level) {
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
    default: return spdlog::level::info;
  }
}

}  // namespace

EnginePart enginePart() { return g_state.make(); }

void write(Level level, std::string_view line) {
  if (!g_state.get()) {
    // A string_view need not end in a null byte, so the length is passed explicitly.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    return;
  }
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.lines.emplace_back(line);
  // One line was just added, so dropping one is enough to restore the limit. Counting it in
  // forgotten keeps the indices used by linesSince steady.
  if (s.lines.size() > kMemoryLines) {
    s.lines.pop_front();
    ++s.forgotten;
  }
  if (s.echo) {
    if (!s.console) {
      // Not registered with spdlog: each engine's log has loggers of its own.
      s.console = std::make_shared<spdlog::logger>("busdrive", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
      s.console->set_pattern("[%l] %v");
    }
    // The line is an argument, not the format string, so braces in it are printed as they are.
    s.console->log(toSpd(level), "{}", line);
  }
  if (s.file) {
    s.file->log(toSpd(level), "{}", line);
  }
}

// Backslash is escaped as well, so an escape in the result cannot be confused with the same
// characters in the input. A newline becomes \x0a. maxBytes limits the input bytes taken; the
// result can be over four times as long.
std::string printable(std::string_view text, std::size_t maxBytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  const std::size_t n = std::min(text.size(), maxBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (n < text.size()) out += "...";
  return out;
}

void info(std::string_view line) { write(Level::Info, line); }
void warn(std::string_view line) { write(Level::Warning, line); }
void error(std::string_view line) { write(Level::Error, line); }

void openFile(const std::filesystem::path& file) {
  if (!g_state.get()) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  // The first file opened stays in use; later calls change nothing.
  if (s.file) return;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  try {
    s.file = std::make_shared<spdlog::logger>("busdrive-file",
                                              std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true));
    s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
    s.file->flush_on(spdlog::level::info);
  } catch (const spdlog::spdlog_ex&) {
    s.file.reset();  // an unwritable data folder leaves logging to stderr and memory
  }
}

void setEcho(bool toStderr) {
  if (!g_state.get()) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.echo = toStderr;
}

std::vector<std::string> lines() {
  if (!g_state.get()) return {};
  State& s = state();
  std::lock_guard lock(s.mutex);
  return {s.lines.begin(), s.lines.end()};
}

std::size_t lineCount() {
  if (!g_state.get()) return 0;
  State& s = state();
  std::lock_guard lock(s.mutex);
  return s.forgotten + s.lines.size();
}

std::vector<std::string> linesSince(std::size_t index) {
  if (!g_state.get()) return {};
  State& s = state();
  std::lock_guard lock(s.mutex);
  // Turns an index counted since the last clearMemory into a position in the deque. With 100 lines
  // forgotten, index 103 gives 3, while index 40 gives 0, the oldest line still held.
  const std::size_t from = std::max(index, s.forgotten) - s.forgotten;
  if (from >= s.lines.size()) return {};
  return {s.lines.begin() + static_cast<std::ptrdiff_t>(from), s.lines.end()};
}

bool contains(std::string_view text) {
  if (!g_state.get()) return false;
  State& s = state();
  std::lock_guard lock(s.mutex);
  for (const auto& l : s.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

void clearMemory() {
  if (!g_state.get()) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.lines.clear();
  // Numbering starts again from 0, so an index taken from lineCount before this call no longer
  // fits.
  s.forgotten = 0;
}

}  // namespace bd::log
