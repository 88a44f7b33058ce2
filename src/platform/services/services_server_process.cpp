// SPDX-License-Identifier: Apache-2.0
#include "platform/services/services_server_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef BD_SERVICES_PROGRAM
// Starts a child program with its standard input and output on pipes, reads its address from the
// first line it prints, and keeps the input pipe open as the sign that it should go on running.
// start() and stop() share the process id, the pipe end and the address; a failed start() leaves
// all three in their stopped state.
#define BD_SERVICES_PROGRAM ""
#endif

extern char** environ;

namespace bd {
namespace fs = std::filesystem;

fs::path ServicesServerProcess::program() {
  std::error_code ec;
  if (const char* env = std::getenv("BUSDRIVE_SERVICES_BIN"); env && *env) return env;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_regular_file(exe.parent_path() / "busdrive-services", ec)) return exe.parent_path() / "busdrive-services";
  return BD_SERVICES_PROGRAM;
}

bool ServicesServerProcess::start(const fs::path& folder, std::string& error) {
  stop();
  const fs::path exe = program();
  std::error_code ec;
  if (exe.empty() || !fs::is_regular_file(exe, ec)) return error = "the services server program is not built", false;
  if (!fs::is_directory(folder, ec)) return error = "no folder '" + folder.string() + "'", false;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return error = "cannot make a pipe", false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return error = "cannot make a pipe", false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipes are close-on-exec but these copies are not, so the child keeps just descriptors 0
  // and 1. If it also held the write end of its own input, closing ours would not end that input.
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string exeText = exe.string(), root = folder.string();
  char* argv[] = {const_cast<char*>(exeText.c_str()), const_cast<char*>("--root"), const_cast<char*>(root.c_str()), nullptr};
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, exeText.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return error = "cannot start the services server", false;
  }
  // Stored before the address is read, so that stop() can end a child that gives none.
  m_pid = pid;
  m_input = in[1];
  // The first line says where it listens; a server that says nothing within 10 s is given up.
  std::string line;
  char c = 0;
  pollfd p{out[0], POLLIN, 0};
  while (line.size() < 256) {
    if (::poll(&p, 1, 10000) <= 0) break;
    if (::read(out[0], &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  ::close(out[0]);
  const auto at = line.find("http://127.0.0.1:");
  if (at == std::string::npos) {
    stop();
    return error = "the services server did not start", false;
  }
  m_address = line.substr(at);
  return true;
}

void ServicesServerProcess::stop() {
  if (m_input >= 0) {
    ::close(m_input);  // its input ends: the server stops
    m_input = -1;
  }
  if (m_pid > 0) {
    int status = 0;
    // 100 looks 20 ms apart give the child about 2 s to leave by itself before it is killed.
    for (int i = 0; i < 100; ++i) {
      const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
      // An error other than an interruption means there is no such child left to wait for.
      if (r == m_pid || (r < 0 && errno != EINTR)) {
        m_pid = -1;
        break;
      }
      ::usleep(20000);
    }
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
      m_pid = -1;
    }
  }
  m_address.clear();
}

}  // namespace bd
