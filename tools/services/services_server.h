#pragma once
// SPDX-License-Identifier: Apache-2.0
// The services server: serves one folder over HTTP on 127.0.0.1 to the game.
//   GET  /remote_config.json, pictures, archives, any file  — the folder's files (nothing outside it)
//   GET  /push/poll?token=T&after=N&topics=A,B             — push messages for this device
//   POST /push                                              — adds a push message (JSON)
//   POST /crash                                             — stores a crash report in crash-reports/
// The folder may hold push_messages.json (a list of messages; entries added to its end while the
// server runs are new messages) and
// answers.json, which replaces the answer to a path for trying the game against a bad server:
//   { "/remote_config.json": { "status": 500, "delaySeconds": 3, "location": "ftp://x/",
//                              "body": "text", "bodyBytes": 1000000 } }
#include <filesystem>
#include <memory>
#include <string>

namespace busdrive_services {

class ServicesServer {
 public:
  explicit ServicesServer(std::filesystem::path root);
  ~ServicesServer();
  // Binds 127.0.0.1:port (0 picks a free port); returns the port, or -1.
  int bind(int port);
  // Serves until stop() (blocking).
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace busdrive_services
