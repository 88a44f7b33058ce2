#pragma once
// SPDX-License-Identifier: Apache-2.0
// Facts about the machine the game runs on and the few things it asks of it: total memory,
// network reachability, the package identifier, the data directory, opening links, quitting,
// the low-memory notification, the screen resolution and the local date. Each fact can be
// overridden for tests and by the headless driver.
#include "platform/core/event.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace bd {

class EnginePart;

struct Resolution {
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
};

class Device {
 public:
  // The device facts and overrides, made by the engine.
  static EnginePart enginePart();
  // Total memory in MB (from /proc/meminfo unless overridden).
  static int systemMemoryMB();
  static void overrideMemoryMB(std::optional<int> mb);

  // True when a non-loopback network interface is up with an address (unless overridden).
  static bool networkReachable();
  static void overrideNetwork(std::optional<bool> reachable);
  static std::optional<bool> networkOverride();

  // The app's package identifier; a setting with the default "org.busdrive.game".
  static std::string packageIdentifier();
  static void setPackageIdentifier(std::string id);

  // Where the player's data lives: --data-dir, else $XDG_DATA_HOME/busdrive, else
  // ~/.local/share/busdrive.
  static std::filesystem::path dataDirectory();
  static void setDataDirectory(std::filesystem::path dir);
  static std::filesystem::path defaultDataDirectory();

  // Opens a link in the browser (xdg-open, started without a shell). Only web and store links
  // and mail links that name nothing but addresses are opened; any other is refused with a
  // warning that shows it escaped. In headless runs an accepted link is only logged.
  static void openLink(const std::string& url);
  // The last link handed to openLink(), opened or refused.
  static const std::string& lastOpenedLink();
  // Openers started by openLink() that have not ended yet.
  static std::size_t openersRunning();
  static void setHeadless(bool headless);
  static bool headless();

  static void quit();
  static bool quitRequested();
  static void clearQuit();

  // Raised on the main thread when the system runs low on memory (SIGUSR1, or the driver).
  static Event<>& lowMemory();
  static void raiseLowMemory();
  // Installs the SIGUSR1 handler; the runtime polls it once per frame.
  static void installSignalHandlers();
  static void pollSignals();

  // The screen resolution, and a request to change it (the window applies it).
  static Resolution currentResolution();
  static void setCurrentResolution(Resolution r);
  static void requestResolution(int width, int height, bool fullScreen);
  static std::optional<Resolution> takeResolutionRequest();

  // Local date and time; the date may be overridden (YYYY-MM-DD) for tests.
  static std::tm localTime();
  static bool overrideDate(const std::string& yyyyMmDd);
  static void clearDateOverride();

  static void resetForTests();
};

}  // namespace bd
