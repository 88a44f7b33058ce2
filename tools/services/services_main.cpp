// SPDX-License-Identifier: Apache-2.0
// busdrive-services --root DIR [--port N]
// Serves DIR on 127.0.0.1 (a free port unless N is given), prints "listening on http://127.0.0.1:P"
// as its first line, and stops when its standard input ends or reads "quit", on SIGTERM or SIGINT,
// or when its parent process dies.
#include "services_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_signalled = 0;
void onSignal(int) { g_signalled = 1; }

// True when standard input says to stop: "quit", or its end.
bool inputSaysStop() {
  static std::string pending;
  char buf[256];
  const ssize_t n = ::read(0, buf, sizeof buf);
  if (n <= 0) return true;
  pending.append(buf, static_cast<std::size_t>(n));
  for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
    const std::string line = pending.substr(0, nl);
    pending.erase(0, nl + 1);
    if (line == "quit" || line == "quit\r") return true;
  }
  if (pending.size() > 4096) pending.clear();
  return false;
}

int usage() {
  std::cerr << "usage: busdrive-services --root DIR [--port N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--root" && i + 1 < argc) root = argv[++i];
    else if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
    else if (a == "--help") return usage(), 0;
    else return usage();
  }
  if (root.empty() || port < 0 || port > 65535) return usage();
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    std::cerr << "busdrive-services: no folder '" << root << "'\n";
    return 2;
  }
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) return 0;  // the parent is already gone
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  std::signal(SIGPIPE, SIG_IGN);

  busdrive_services::ServicesServer server(root);
  const int bound = server.bind(port);
  if (bound <= 0) {
    std::cerr << "busdrive-services: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::thread serving([&server] { server.serve(); });
  std::cout << "listening on http://127.0.0.1:" << bound << std::endl;

  bool inputOpen = true;
  while (!g_signalled) {
    pollfd p{0, POLLIN, 0};
    const int ready = inputOpen ? ::poll(&p, 1, 200) : (::usleep(200000), 0);
    if (ready > 0 && inputSaysStop()) break;
    if (ready < 0 && errno != EINTR) inputOpen = false;
    if (::getppid() != parent) break;
  }
  server.stop();
  serving.join();
  return 0;
}
