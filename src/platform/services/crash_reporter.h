#pragma once
// SPDX-License-Identifier: Apache-2.0
// Crash reports. Handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT write a report (the
// signal, a stack trace, the game's version, the scene being played) into <data>/crashes/ using
// only async-signal-safe calls, on their own stack so that a stack overflow is reported too, and
// then let the signal end the program as it would have. The next start finds the reports, logs
// each, and, when the player allows it and a services server is set, puts it in the server's
// crash report folder (crash_upload.h, retried with backoff); a report sent is removed, one the
// player does not allow to be sent is kept as "*.logged".
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

class CrashReporter {
 public:
  // Installs the handlers once; reports go under `dataDir`. Later calls only move the folder.
  static void install(const std::filesystem::path& dataDir);
  // The scene name written into a report (kept in a fixed buffer; longer names are cut).
  static void noteScene(std::string_view name);

  static std::filesystem::path reportFolder(const std::filesystem::path& dataDir);
  // Reports of earlier runs waiting in the folder, oldest first.
  static std::vector<std::filesystem::path> pendingReports(const std::filesystem::path& dataDir);
  // Logs every pending report and sends it or keeps it as the consent and the server allow.
  // Returns how many were found. Sending runs in the background.
  static int reportPending(const std::filesystem::path& dataDir, bool consent);
  // Whether the player allows reports to be sent; the game sets it (false until it does).
  static std::function<bool()> consent;

  // The first lines of a report turned into one line for the log.
  static std::string summary(const std::string& reportText);
};

}  // namespace bd
