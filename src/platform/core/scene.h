#pragma once
// SPDX-License-Identifier: Apache-2.0
// Scenes and the build list. The game holds one scene at a time plus the set of objects that survive
// loads. A load by index or name replaces the current scene at the end of the frame; an
// asynchronous load reports progress 0..1 over the following frames.
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bd {

class EnginePart;
class StagedLoad;

// How much of a staged load one slice may do; a slice ends at the first limit reached.
struct LoadSlice {
  double seconds = 0;     // wall-clock seconds (0: no limit)
  std::size_t steps = 0;  // objects built and files read (0: no limit); counted, so deterministic
};

class Scene {
 public:
  Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {}
  ~Scene();

  const std::string& name() const { return m_name; }
  int buildIndex() const { return m_buildIndex; }
  bool live() const { return m_live; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }

  // Path from the scene root, names joined by '/'; the first match at each level wins.
  SceneObject* find(std::string_view path) const;
  // First object with this name anywhere in the scene (depth first, roots in order).
  SceneObject* findByName(std::string_view name) const;
  void forEachObject(const std::function<void(SceneObject&)>& fn) const;
  std::size_t objectCount() const;

  // The file's "settings" object (the sky material, ...), read by the platform layers.
  nlohmann::json settings = nlohmann::json::object();

 private:
  friend class SceneObject;
  friend class Runtime;
  friend class SceneLoader;
  friend class SceneManager;
  std::string m_name;
  int m_buildIndex;
  bool m_live = false;
  std::vector<std::unique_ptr<SceneObject>> m_roots;
};

struct BuildEntry {
  int index = 0;
  std::string name;
  std::filesystem::path file;  // scene file; empty for an empty scene
};

class SceneManager {
 public:
  static SceneManager& get();
  static EnginePart enginePart();
  ~SceneManager();

  void setBuildList(std::vector<BuildEntry> entries);
  const std::vector<BuildEntry>& buildList() const { return m_build; }
  const BuildEntry* entry(int index) const;
  const BuildEntry* entry(std::string_view name) const;

  // Requests a load at the end of the frame. Unknown scenes log a line and do nothing.
  void loadScene(int index);
  void loadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);

  // Loads at once (start-up, tests). Returns false and keeps the current scene on a bad file; the
  // message names the file and the JSON path.
  bool loadNow(const BuildEntry& entry, std::string* error = nullptr);
  // Loads a scene file that is not on the build list (tests).
  bool loadFile(const std::filesystem::path& file, std::string name, int index = -1,
                std::string* error = nullptr);

  Scene* activeScene() const { return m_active.get(); }
  Scene* persistentScene() const { return m_persistent.get(); }
  // The scenes look-ups search: the active scene, then the persistent set.
  std::vector<Scene*> loadedScenes() const;
  const std::string& lastError() const { return m_lastError; }

  // How much of an asynchronous load one frame builds. By default a count of steps, so headless
  // runs load in the same frames every time; a window gives it a few milliseconds instead.
  static constexpr LoadSlice kDefaultLoadSlice{0.0, 400};
  void setLoadSlice(const LoadSlice& slice) { m_slice = slice; }
  const LoadSlice& loadSlice() const { return m_slice; }

  // Runs a pending or advancing load; the runtime calls it at the end of each frame.
  void processPendingLoad();
  bool loadPending() const { return m_pending.has_value(); }

  // Drops every scene and the persistent set (tests, quitting).
  void shutdown();

  // The game's assets folder (SceneLoader::setAssetsRoot): scene files there include only files there.
  std::filesystem::path assetsRoot;

  // Called when a scene becomes the active one, before any of its hooks run (platform layers read
  // the scene's settings here).
  void addActivationHook(std::function<void(Scene&)> hook) { m_activationHooks.push_back(std::move(hook)); }

 private:
  SceneManager();
  bool replaceWith(std::unique_ptr<Scene> staged);
  struct Pending {
    BuildEntry entry;
    std::shared_ptr<AsyncOperation> op;  // null for a plain load
    std::unique_ptr<StagedLoad> load;    // an asynchronous load being built
    std::unique_ptr<Scene> staged;       // built, to bring in at the end of the next frame
    std::string error;
  };
  // One frame's slice of an asynchronous load; true once it has ended (`staged` set, or not on
  // a failure).
  bool buildSlice(Pending& p);
  std::vector<BuildEntry> m_build;
  std::unique_ptr<Scene> m_active;
  std::unique_ptr<Scene> m_persistent;
  std::optional<Pending> m_pending;
  LoadSlice m_slice = kDefaultLoadSlice;
  std::string m_lastError;
  std::vector<std::function<void(Scene&)>> m_activationHooks;
};

// Type look-ups: the first live behaviour of a type in the loaded scenes (objects active in the
// hierarchy first; with includeInactive also hidden ones).
template <class T>
T* findObjectOfType(bool includeInactive = false) {
  for (int pass = 0; pass < (includeInactive ? 2 : 1); ++pass) {
    for (Scene* s : SceneManager::get().loadedScenes()) {
      for (const auto& root : s->roots()) {
        T* t = root->getBehaviourInChildren<T>(pass == 1);
        if (t && !t->object().destroyPending()) return t;
      }
    }
  }
  return nullptr;
}
template <class T>
std::vector<T*> findObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Scene* s : SceneManager::get().loadedScenes())
    s->forEachObject([&](SceneObject& o) {
      if (!includeInactive && !o.activeInHierarchy()) return;
      for (T* t : o.getBehaviours<T>()) out.push_back(t);
    });
  return out;
}
// An object by path from the root of a loaded scene, else the first object of that name.
SceneObject* findObject(std::string_view pathOrName);

}  // namespace bd
