// SPDX-License-Identifier: Apache-2.0
#include "app/app.h"
#include "app/app_pause.h"
#include "app/monkey.h"
#include "app/remote_commands.h"
#include "app/version.h"
#include "menus/full_screen_setting.h"

#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"
#include "platform/device/device.h"
#include "platform/notice/notice.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/art_cache.h"
#include "platform/replay/build_id.h"
#include "platform/store/settings_store.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace bd {

namespace fs = std::filesystem;

namespace {

// Files of ours in a data directory: a --fresh start removes only these.
void clearOwnData(const fs::path& dir) {
  // The error code is there to keep these calls from throwing; a file that cannot be removed is
  // skipped and the rest are still tried.
  std::error_code ec;
  for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.db-journal", "settings.db.backup",
                           "busdrive.log"})
    fs::remove(dir / name, ec);
  fs::remove_all(dir / "CP Plugin", ec);
  fs::remove_all(dir / "ghosts", ec);  // the best runs go with the progress they belong to
}

}  // namespace

// Either source is enough, and a stored value other than 1 means a window. The choice is read from
// the settings store, which openData opens.
bool opensFullScreen(const Options& options) {
  return options.fullscreen || SettingsStore::instance().getInt(FullScreenSetting::kKey) == 1;
}


// The order matters: the folder is chosen, created and, for a fresh start, cleared before the log
// and the settings store open their files in it. Clearing later would remove files already in use.
bool App::openData() {
  Device::setHeadless(m_options.headless);
  fs::path data = m_options.dataDir;
  if (data.empty() && m_options.fresh) {
    // mkdtemp writes the unique ending over the X's in place, so this has to be a writable array
    // and not a pointer to a literal. A fresh start with a named data folder skips this and clears
    // that folder instead.
    char tmpl[] = "/tmp/busdrive-fresh-XXXXXX";
    if (char* made = mkdtemp(tmpl)) data = made;
  }
  if (data.empty()) data = Device::defaultDataDirectory();
  std::error_code ec;
  fs::create_directories(data, ec);
  if (m_options.fresh) clearOwnData(data);
  Device::setDataDirectory(data);
  // Painted skies and textures are kept here, so a returning player's screens show without the wait.
  art::setCacheFolder(data / "art-cache", buildIdentity());
  // A variable that is set but empty counts as not set.
  if (const char* id = std::getenv("BUSDRIVE_PACKAGE_ID"); id && *id) Device::setPackageIdentifier(id);
  log::openFile(data / "busdrive.log");
  if (m_options.headless) log::setEcho(false);  // the driver's replies own standard output
  Device::installSignalHandlers();

  SettingsStore::instance().open(data / "settings.db");
  replay::setBuildId(buildIdentity());  // the ghosts of this build are the ones it races
  return true;
}

// Assets are looked up before openData, so a start without them fails before a data folder is
// created or a fresh start clears anything. Types, platform links and physics come before loadNow,
// because the scene is built from them.
bool App::start() {
  const AssetLookup assets = findAssets(AssetSearch::forThisProgram(m_options.assets));
  if (assets.found.empty()) {
    std::cerr << "busdrive: " << assets.error << "\n";
    return false;
  }
  if (!openData()) return false;
  registerAllTypes();
  linkPlatformToGame();

  Runtime& rt = Runtime::get();
  rt.setPhysics(&PhysicsSystem::get());
  rt.onEndOfFrame = [] {
    SettingsStore::instance().commitFrame();
    watchSaving();  // the player hears when saving stops (a full disk) and when it works again
  };

  log::info("assets: " + log::printable(assets.found.string()));
  setBuildList(assets.found);
  // A build without startup.json still has entry 0, but with an empty path; loading it then fails
  // and the reason ends up in error.
  const BuildEntry* first = SceneManager::get().entry(0);
  std::string error;
  if (!first || !SceneManager::get().loadNow(*first, &error)) {
    std::cerr << "busdrive: the start-up scene could not be loaded: " << error << "\n";
    return false;
  }
  showSettingsNotice();  // the player hears at once when their progress is not safe
  // Driver commands step through App::frame with its default of -1, so scripted runs use the fixed
  // frame time and also get advert frames. The lambda holds this App's address, so the App has to
  // stay in place while the driver is used.
  m_driver.stepFrame = [this] { frame(); };
  addAllCommands(m_driver);
  return true;
}

void App::frame(float realSeconds) {
  // Polled ahead of the advert branch, so signals are also handled while the game is held still.
  Device::pollSignals();
  if (AppPause::get().behindAdvert()) return advertFrame(realSeconds);
  Runtime::get().frame(realSeconds);
}

void App::advertFrame(float realSeconds) {
  Runtime& rt = Runtime::get();
  // A negative time asks for the fixed step. A real one is capped at kMaxFrame, so after a long
  // stall the advert moves on by that much at most.
  const float dt = realSeconds < 0.0f ? rt.fixedFrameTime() : std::min(realSeconds, Runtime::kMaxFrame);
  if (advertInput) advertInput();
  ad_networks::frameWhileGameHeld(dt);
  // Runtime::frame is not called on this path, so the picture has to be drawn from here or the
  // advert would not appear to move.
  if (rt.onRender) rt.onRender();
}

// The level is started first, then the script, or else the demo; with both given, the script wins.
// A level that does not start, an unreadable script, or neither script nor demo gives 2, so
// --level alone ends with 2 as well. Otherwise the exit code is the driver's.
int App::runHeadless() {
  if (m_options.level >= 0) {
    if (std::string off = playLevel(m_options.level, m_options.vehicle, [this] { frame(); }); !off.empty()) {
      std::cerr << "busdrive: --level " << m_options.level << ": " << off << "\n";
      return 2;
    }
  }
  if (!m_options.script.empty()) {
    if (m_options.script == "-") return m_driver.run(std::cin, std::cout);
    std::ifstream in(m_options.script);
    if (!in) {
      std::cerr << "busdrive: cannot read the script '" << m_options.script << "'\n";
      return 2;
    }
    return m_driver.run(in, std::cout);
  }
  if (m_options.demo) {
    // The demo is fed in as a one-line script, so it takes the same command and reply path as a
    // script file.
    std::istringstream demo("autopilot demo\n");
    return m_driver.run(demo, std::cout);
  }
  std::cerr << "busdrive: --headless needs --script FILE|- or --demo\n";
  return 2;
}

void addAllCommands(Driver& driver) {
  addGameCommands(driver);
  addWindowCommands(driver);
  addInputCommands(driver);
  addRemoteCommands(driver);
  addExtrasCommands(driver);
  addMonkeyCommands(driver);
}

Driver::Json driverCommands() {
  // A temporary driver, filled just to be asked for its help. Its stepFrame is not set, so it must
  // not be used to run commands that step frames.
  Driver driver;
  addAllCommands(driver);
  return driver.help();
}

void App::shutdown() {
  // Scenes go down before the store closes, so whatever their objects save while being torn down
  // still finds it open.
  SceneManager::get().shutdown();
  SettingsStore::instance().close();
}

}  // namespace bd
