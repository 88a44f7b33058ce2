#pragma once
// SPDX-License-Identifier: Apache-2.0
// The real game as a separate process, driven headless through a pipe: the robustness tests kill
// it, starve it of disk and take its folder's write access away, which no in-process test can do.
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bd::test {

class GameProcess {
 public:
  GameProcess() = default;
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;
  ~GameProcess();

  // Starts `busdrive --headless --data-dir DIR --script -`; its standard error goes to
  // DIR/../stderr-<pid>.txt (outside the folder under test) so a failure can show it.
  bool start(const std::filesystem::path& dataDir);
  // Sends one driver line (without waiting for its reply).
  bool send(const std::string& line);
  // The next reply line, parsed; a null value when the game ended or said nothing for
  // `timeoutMs` milliseconds.
  nlohmann::json reply(int timeoutMs = 60000);
  // Sends a line and returns its reply.
  nlohmann::json run(const std::string& line);
  // Sends SIGKILL and reaps the process.
  void kill();
  // Closes the game's input and waits for it: its exit code, or -1 when a signal ended it.
  int finish();
  pid_t pid() const { return m_pid; }
  // What the game wrote to standard error, for a failure message.
  std::string errors() const;

 private:
  void closePipes();
  pid_t m_pid = -1;
  int m_in = -1;   // the game's standard input
  int m_out = -1;  // the game's standard output
  std::string m_buffer;
  std::filesystem::path m_stderr;
};

// A folder of this test under the system's temporary folder, removed by the destructor.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace bd::test
