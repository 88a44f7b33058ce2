#pragma once
// The app: the command line, the registration of every type, the build list of scenes, the links
// between the platform layers and the game, and the frame loops (headless and in a window).
#include "app/driver.h"

#include <filesystem>
#include <optional>
#include <string>

namespace bd {

struct Options {
  bool headless = false;
  std::string script;  // a file, or "-" for standard input
  std::filesystem::path dataDir;
  bool fresh = false;
  int level = -1;
  int vehicle = -1;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string screenshot;
  double screenshotAfter = 1.0;
  bool demo = false;
};

// Parses the command line. Returns an exit code when the program should stop now (help,
// version, a bad argument), else nothing.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// Where the game's data files live.
std::filesystem::path assetsDirectory();

class App {
 public:
  explicit App(Options options) : m_options(std::move(options)) {}
  // Opens the data directory and the store, registers everything and loads scene 0.
  bool start();
  int runHeadless();
  int runWindow();
  void shutdown();

  Driver& driver() { return m_driver; }
  const Options& options() const { return m_options; }

 private:
  void frame(float realSeconds = -1.0f);
  Options m_options;
  Driver m_driver;
};

// Registers every type of the platform and the game (once).
void registerAllTypes();
// The eight scenes of the game, in build order.
void setBuildList(const std::filesystem::path& assets);
// Connects the platform layers to the game's values (the vehicle controller's link, ...).
void linkPlatformToGame();
// Adds the commands and state keys of the game's subsystems to the driver.
void addGameCommands(Driver& driver);
// Adds the commands that need a renderer (screenshot).
void addWindowCommands(Driver& driver);
// Adds the keyboard and gamepad commands (key, pad) and state.focus.
void addInputCommands(Driver& driver);
// Starts a level directly in the gameplay scene (the development entry).
void startLevel(int level, int vehicle);

}  // namespace bd
