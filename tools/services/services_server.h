#pragma once
// SPDX-License-Identifier: Apache-2.0
// The services server: serves one folder over HTTP on 127.0.0.1 to the game, as any static web
// server would, plus the two things a static server does with its WebDAV module or not at all:
//   GET/HEAD any file     the folder's files (nothing outside it, no dot-files, not crash-reports/),
//                         with ETag and Last-Modified; If-None-Match / If-Modified-Since answer
//                         304 when the file is unchanged; one byte range (Range: bytes=A-B) 206
//   PUT /crash-reports/NAME  stores one crash report (NAME: letters, digits, '.', '_', '-'), never
//                         over another (409), each within 256 KB (413), all within 1000 reports and
//                         64 MB (507); the folder is private: kept 0700, files 0600, never served
//   POST /push            appends a message to a topic's feed (feed_publisher.h), only with the
//                         operator's key (Authorization: Bearer KEY, else 401; none set: 403) and
//                         a JSON body (Content-Type: application/json, else 415)
// answers.json in the folder replaces the answer to a path, for trying the game against a bad server:
//   { "/remote_config.json": { "status": 500, "delaySeconds": 3, "location": "ftp://x/",
//                              "retryAfter": 60, "body": "text", "bodyBytes": 1000000 },
//     "/crash-reports/*": { "status": 503 } }          (a key ending in * answers every path under it)
// Connections are handled as http_core.h says (bounded heads, deadlines, a connection limit).
#include "http_core.h"

#include <filesystem>
#include <memory>
#include <string>

namespace busdrive_services {

struct ServerOptions {
  std::filesystem::path root;
  std::string pushKey;  // the operator's key for POST /push; empty: pushes are refused
  HttpLimits limits;
  std::size_t maxReportBytes = 256u << 10;
  int maxReports = 1000;
  std::uintmax_t maxReportFolderBytes = 64u << 20;
};

class ServicesServer {
 public:
  explicit ServicesServer(ServerOptions options);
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
