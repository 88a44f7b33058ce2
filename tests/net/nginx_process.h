#pragma once
// SPDX-License-Identifier: Apache-2.0
// nginx (Debian's package) for the tests: started as the current user, on loopback, on a port the
// system picks, from a configuration generated in a temporary folder around the project's sample
// site (packaging/nginx/busdrive-services.conf), serving a folder of the test's; stopped, and its
// folder removed, when it goes. No root, no system service: the listening socket is made here and
// handed to nginx (its NGINX variable), so no port is guessed.
#include "platform/services/services_server_process.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace bd::test {

class NginxProcess {
 public:
  NginxProcess() = default;
  ~NginxProcess() { stop(); }
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  static std::filesystem::path program();  // empty when nginx is not installed
  bool start(const std::filesystem::path& folder, std::string& error);
  void stop();
  bool running() const { return m_pid > 0; }
  const std::string& address() const { return m_address; }
  // What nginx wrote to its error log (for a failing test's message).
  std::string errorLog() const;

 private:
  pid_t m_pid = -1;
  std::filesystem::path m_dir;
  std::string m_address;
};

// One of the two servers the remote tests run against: busdrive-services or nginx, over a folder.
enum class ServerKind { Services, Nginx };
const char* serverName(ServerKind kind);

class TestServer {
 public:
  ServerKind kind = ServerKind::Services;
  bool start(const std::filesystem::path& folder, std::string& error);
  void stop();
  bool running() const;
  std::string address() const;

 private:
  ServicesServerProcess m_services;
  NginxProcess m_nginx;
};

}  // namespace bd::test
