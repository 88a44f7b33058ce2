#pragma once
// SPDX-License-Identifier: Apache-2.0
// The app: the command line, the registration of every type, the build list of scenes, the links
// between the platform layers and the game, and the frame loops (headless and in a window).
#include "app/asset_paths.h"
#include "app/driver.h"
#include "platform/engine/engine.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bd {

class VehicleController;

struct Options {
  bool headless = false;
  std::string script;  // a file, or "-" for standard input
  std::filesystem::path dataDir;
  std::filesystem::path assets;  // --assets DIR: the game's scenes and models (else found; app/asset_paths.h)
  bool fresh = false;
  int level = -1;
  int vehicle = -1;
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string screenshot;
  double screenshotAfter = 1.0;
  bool demo = false;
  std::string exportFile;  // --export: write the progress there and quit
  std::string importFile;  // --import: replace the progress with that file's and quit
};

// Parses the command line. Returns an exit code when the program should stop now (help,
// version, a bad argument), else nothing.
std::optional<int> parseOptions(int argc, char** argv, Options& out);

// The layers of the game on the engine: every type registered and the platform linked to the
// game (again after each restart), and the game's state back to a run's start when it goes.
std::vector<Engine::PartMaker> gameParts();

class App {
 public:
  explicit App(Options options) : m_engine(gameParts()), m_options(std::move(options)) {}
  // Opens the data directory and the store, registers everything and loads scene 0.
  bool start();
  // Opens the data directory, the log and the store only (what --export and --import need).
  bool openData();
  // --export or --import: the exit code.
  int transferProgress();
  int runHeadless();
  int runWindow();
  void shutdown();
  Engine& engine() { return m_engine; }

  Driver& driver() { return m_driver; }
  const Options& options() const { return m_options; }

  // One frame of the app: a game frame, or while a full-screen advert is up only the advert's own
  // frame with the game held still behind it. realSeconds < 0 is the fixed frame time.
  void frame(float realSeconds = -1.0f);
  // What the window does with the player's input in an advert's frame (the advert's close
  // control); headless runs have none.
  std::function<void()> advertInput;

 private:
  void advertFrame(float realSeconds);
  Engine m_engine;  // first made, last gone: everything below runs on it
  Options m_options;
  Driver m_driver;
};

// Registers every type of the platform and the game (once).
void registerAllTypes();
// The eight scenes of the game, in build order.
void setBuildList(const std::filesystem::path& assets);
// Whether the build list has the main-menu scene's file (the game then opens on scene 0).
bool hasMenus();
// The level a window opens on: `--level N`, else none (-1) when the build has its menu scenes,
// for the start-up scene leads on to them, else the first simple level.
int openingLevel(const Options& options);
// Whether the window opens in full screen: `--fullscreen`, else the settings panel's stored choice.
bool opensFullScreen(const Options& options);
// Connects the platform layers to the game's values (the vehicle controller's link, ...).
void linkPlatformToGame();
// Adds the commands and state keys of the game's subsystems to the driver.
void addGameCommands(Driver& driver);
void addGameStateKeys(Driver& driver);
// Adds the commands that need a renderer (screenshot).
void addWindowCommands(Driver& driver);
// Adds every subsystem's commands and state keys to the driver: the one list of them.
void addAllCommands(Driver& driver);
// Every driver command, as `busdrive --help` lists them.
Driver::Json driverCommands();
// Adds the keyboard and gamepad commands (key, pad) and state.focus.
void addInputCommands(Driver& driver);
// Adds the commands and state keys of the extras: progress export|import, state.rumble,
// state.bestTime.
void addExtrasCommands(Driver& driver);
// Starts a level directly in the gameplay scene at the end of the frame (the development entry).
void startLevel(int level, int vehicle);
// Starts a level directly and runs the frames that load it. Empty when the level runs, else what
// is wrong: a level or bus (-1: the chosen one) that is not on the gameplay scene's lists
// (MainScript.GameThings, AllPlayers), or a scene that did not load.
std::string playLevel(int level, int vehicle, const std::function<void()>& stepFrame);
// The bus of the level being played, if any.
VehicleController* playerVehicle();
// The headless demo: the autopilot drives the first simple level (`autopilot demo`, `--demo`).
Driver::Reply runDemo(Driver& driver);

}  // namespace bd
