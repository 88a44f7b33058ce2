#pragma once
// SPDX-License-Identifier: Apache-2.0
// Runs the services server program (busdrive-services) as a child process over a folder, for the
// driver's `remote serve` and for tests. The child listens on 127.0.0.1 on a port it picks and
// says its address; it stops when stop() closes its input, or by itself when this process dies.
// The program is found through BUSDRIVE_SERVICES_BIN, beside this program, or in the build tree.
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace bd {

class ServicesServerProcess {
 public:
  ServicesServerProcess() = default;
  ~ServicesServerProcess() { stop(); }
  ServicesServerProcess(const ServicesServerProcess&) = delete;
  ServicesServerProcess& operator=(const ServicesServerProcess&) = delete;

  // Starts the server over `folder`; false with `error` when it could not be started.
  bool start(const std::filesystem::path& folder, std::string& error);
  void stop();
  bool running() const { return m_pid > 0; }
  // "http://127.0.0.1:PORT" while running.
  const std::string& address() const { return m_address; }

  static std::filesystem::path program();

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  std::string m_address;
};

}  // namespace bd
