// SPDX-License-Identifier: Apache-2.0
// busdrive-services --root DIR [--port N] [--key-file FILE]
// Serves DIR on 127.0.0.1 (a free port unless N is given), prints "listening on http://127.0.0.1:P"
// as its first line, and stops when its standard input ends or reads "quit", on SIGTERM or SIGINT,
// or when its parent process dies. POST /push takes messages only with the operator's key: the
// first line of FILE, or the environment's BUSDRIVE_SERVICES_KEY (at least 16 characters).
//
// busdrive-services publish [--root DIR] TOPIC TEXT
// Appends a message to TOPIC's feed in DIR (the current folder unless given) and prints its
// sequence number: TEXT is a message as a JSON object, or the body of a notification.
#include "feed_publisher.h"
#include "services_server.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
  std::cerr << "usage: busdrive-services --root DIR [--port N] [--key-file FILE]\n"
               "       busdrive-services publish [--root DIR] TOPIC TEXT\n";
  return 2;
}

int publishCommand(int argc, char** argv) {
  std::string root = ".";
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--root" && i + 1 < argc) root = argv[++i];
    else rest.push_back(a);
  }
  if (rest.size() != 2) return usage();
  const auto result = busdrive_services::publish(root, rest[0], busdrive_services::messageFromText(rest[1]));
  if (!result.ok) {
    std::cerr << "busdrive-services publish: " << result.error << "\n";
    return 1;
  }
  std::cout << "{\"seq\": " << result.seq << ", \"page\": \"" << result.page.string() << "\"}" << std::endl;
  return 0;
}

// The operator's key, never from the program itself: a file's first line, or the environment.
std::string operatorKey(const std::string& keyFile, bool& ok) {
  ok = true;
  std::string key;
  if (!keyFile.empty()) {
    std::ifstream in(keyFile);
    if (!in || !std::getline(in, key)) return ok = false, std::string();
  } else if (const char* env = std::getenv("BUSDRIVE_SERVICES_KEY"); env) {
    key = env;
  }
  while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
  if (!key.empty() && key.size() < 16) ok = false;
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "publish") return publishCommand(argc, argv);
  std::string root, keyFile;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--root" && i + 1 < argc) root = argv[++i];
    else if (a == "--key-file" && i + 1 < argc) keyFile = argv[++i];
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

  bool keyOk = false;
  busdrive_services::ServerOptions options;
  options.root = root;
  options.pushKey = operatorKey(keyFile, keyOk);
  if (!keyOk) {
    std::cerr << "busdrive-services: the operator's key must be a line of at least 16 characters\n";
    return 2;
  }
  busdrive_services::ServicesServer server(options);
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
