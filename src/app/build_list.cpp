// SPDX-License-Identifier: Apache-2.0
// The eight scenes of the game in build order. A scene whose file is not there yet keeps its
// place on the list with no file (loading it fails with a message), so indices never shift.
#include "app/app.h"

#include "level/level_data.h"
#include "platform/core/scene.h"
#include "platform/core/scene_loader.h"

namespace bd {

void setBuildList(const std::filesystem::path& assets) {
  // The scenes' includes and models stay inside the assets folder (a scene shares prefabs and
  // models across its folders: the garage and the gameplay scene show the same buses).
  SceneLoader::setAssetsRoot(assets);
  const auto scene = [&](const char* file) { return assets / "scenes" / file; };
  const auto ifThere = [&](const char* f) {
    std::error_code ec;
    return std::filesystem::exists(scene(f), ec) ? scene(f) : std::filesystem::path();
  };
  SceneManager::get().setBuildList({
      {0, "Startup", ifThere("startup.json")},
      {1, "MainMenu", ifThere("main_menu.json")},
      {2, "ModeSelection", ifThere("mode_selection.json")},
      {3, "LevelSelection", ifThere("level_selection.json")},
      {4, "Selection", ifThere("selection.json")},
      {5, "EnvSelection", ifThere("env_selection.json")},
      {6, "Loading", ifThere("loading.json")},
      {7, "GamePlay", scene("gameplay/gameplay.json")},
  });
}

bool hasMenus() {
  const BuildEntry* menu = SceneManager::get().entry(1);
  return menu && !menu->file.empty();
}

}  // namespace bd

namespace bd {

int openingLevel(const Options& options) {
  if (options.level >= 0) return options.level;
  return hasMenus() ? -1 : kFirstSimpleLevel;
}

}  // namespace bd
