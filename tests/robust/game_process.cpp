// SPDX-License-Identifier: Apache-2.0
#include "game_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

// Runs the game without a window as a child process and talks to it over two pipes: a script line
// goes to its standard input, and one line of JSON comes back from its standard output. A test
// calls start, then run as often as it likes, then finish for the exit code, and may start the
// same object again; m_pid is -1 while no child runs. ScratchFolder gives each test a temporary
// folder of its own.
extern char** environ;

namespace bd::test {

namespace fs = std::filesystem;

// A test that fails before finish leaves the game running, so it is ended here.
GameProcess::~GameProcess() {
  if (m_pid > 0) kill();
  closePipes();
}

// The handles are set to -1 so that a second call cannot close a number that has since been
// reused.
void GameProcess::closePipes() {
  if (m_in >= 0) ::close(m_in);
  if (m_out >= 0) ::close(m_out);
  m_in = m_out = -1;
}

bool GameProcess::start(const fs::path& dataDir) {
  ::signal(SIGPIPE, SIG_IGN);  // a game that died must not take the test down with its pipe
  if (m_pid > 0) kill();
  closePipes();
  int in[2], out[2];
  // Close-on-exec keeps the original pipe ends out of the child, which gets only the copies made
  // below. With a copy of its input's write end it would never see that input end.
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  static int runs = 0;
  // Kept beside the data folder and not in it, so a full disk mounted there does not swallow the
  // messages. The counter gives each run its own file.
  m_stderr = dataDir.parent_path() / ("stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++runs) + ".txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, m_stderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string data = dataDir.string();
  const char* argv[] = {BD_GAME_BINARY, "--headless", "--data-dir", data.c_str(), "--script", "-", nullptr};
  const int rc = posix_spawn(&m_pid, BD_GAME_BINARY, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  // With the child's ends closed here, a read reports the end once the game is gone.
  m_in = in[1];
  m_out = out[0];
  m_buffer.clear();
  if (rc != 0) {
    // After a failed spawn the value of m_pid is unspecified, and kill must not signal it.
    m_pid = -1;
    closePipes();
    return false;
  }
  return true;
}

// A pipe may take only part of the text, hence the loop.
bool GameProcess::send(const std::string& line) {
  const std::string text = line + "\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(m_in, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Gives null on a timeout or when the game has ended; a line that is not JSON gives a discarded
// value instead, which is not null. Text beyond the first line break stays in m_buffer for the
// next call.
nlohmann::json GameProcess::reply(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
      const std::string line = m_buffer.substr(0, nl);
      m_buffer.erase(0, nl + 1);
      return nlohmann::json::parse(line, nullptr, false);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || m_out < 0) return nullptr;
    pollfd p{m_out, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return nullptr;
    char chunk[65536];
    const ssize_t n = ::read(m_out, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;  // the game ended
    m_buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

nlohmann::json GameProcess::run(const std::string& line) {
  if (!send(line)) return nullptr;
  return reply();
}

void GameProcess::kill() {
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGKILL);
  int status = 0;
  // Waiting also clears away the ended process, which would otherwise stay as a zombie.
  while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
}

// Closing the input marks the end of the script, so the game can exit by itself. The result is -1
// if a signal ended it.
int GameProcess::finish() {
  if (m_in >= 0) ::close(m_in);
  m_in = -1;
  // Replies still on their way are read away, so the game never blocks on a full pipe.
  while (!reply(120000).is_null()) {
  }
  int status = 0;
  while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
  }
  m_pid = -1;
  closePipes();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string GameProcess::errors() const {
  std::ifstream in(m_stderr);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

ScratchFolder::ScratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "-" + info->name() : "robust";
  // Parameterised tests have slashes in their names, which would make nested folders.
  std::replace(name.begin(), name.end(), '/', '_');
  m_path = fs::temp_directory_path() / ("bd-" + name + "-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(m_path, ec);
  fs::create_directories(m_path);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The form with an error code does not throw on a failed removal, as a destructor must not.
  fs::remove_all(m_path, ec);
}

}  // namespace bd::test
