// SPDX-License-Identifier: Apache-2.0
#include "platform/core/scene.h"

#include "platform/core/installed.h"
#include "platform/core/log.h"
#include "platform/core/memory.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_loader.h"

namespace bd {

// Holds the object trees of the loaded scenes, searches them, and swaps one active scene for
// another while a persistent scene stays in place. Load requests only fill m_pending;
// processPendingLoad carries them out later, plain ones in one go and asynchronous ones in slices
// over several frames. Both ways end in replaceWith, which tears the old scene down before the new
// one's hooks run. A new scene is always fully built before the current one is touched, so a
// failed load leaves the current scene as it was.
Scene::~Scene() {
  // Objects still here are freed without hooks (the manager runs the hooks before dropping a scene).
  m_roots.clear();
}

// Splits off the first name and leaves the rest to findChild: "A/B/C" looks for a root A and then
// for "B/C" below it. If several roots are called A, the next one is tried when the first has no
// such child.
SceneObject* Scene::find(std::string_view path) const {
  while (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) return nullptr;
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& r : m_roots) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r.get();
    if (SceneObject* o = r->findChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

SceneObject* Scene::findByName(std::string_view name) const {
  for (const auto& r : m_roots) {
    if (r->name() == name) return r.get();
    if (SceneObject* o = r->findDescendant(name)) return o;
  }
  return nullptr;
}

// The callback runs while m_roots is being walked, so it must not add or remove roots. Callers
// that run hooks gather Refs here first and call the hooks afterwards.
void Scene::forEachObject(const std::function<void(SceneObject&)>& fn) const {
  for (const auto& r : m_roots) {
    fn(*r);
    r->forEachDescendant(fn);
  }
}

std::size_t Scene::objectCount() const {
  std::size_t n = 0;
  forEachObject([&](SceneObject&) { ++n; });
  return n;
}

namespace {
Installed<SceneManager> g_scenes;  // made by the engine
}  // namespace

SceneManager& SceneManager::get() { return *g_scenes; }

EnginePart SceneManager::enginePart() { return g_scenes.adopt(std::unique_ptr<SceneManager>(new SceneManager())); }

SceneManager::~SceneManager() = default;

// Starts with an empty active scene, so look-ups and teardown have a scene to work on before the
// first load.
SceneManager::SceneManager()
    : m_active(std::make_unique<Scene>("", -1)), m_persistent(std::make_unique<Scene>("Persistent", -1)) {
  m_active->m_live = true;
  m_persistent->m_live = true;
}

void SceneManager::setBuildList(std::vector<BuildEntry> entries) { m_build = std::move(entries); }

// Matches the index stored in the entry, not its position in the list. The pointer goes into
// m_build and lasts only until the list is replaced.
const BuildEntry* SceneManager::entry(int index) const {
  for (const auto& e : m_build)
    if (e.index == index) return &e;
  return nullptr;
}

const BuildEntry* SceneManager::entry(std::string_view name) const {
  for (const auto& e : m_build)
    if (e.name == name) return &e;
  return nullptr;
}

void SceneManager::loadScene(int index) {
  const BuildEntry* e = entry(index);
  if (!e) {
    log::error("Scene with build index " + std::to_string(index) + " is not in the build list");
    return;
  }
  // There is one pending slot, so a later request replaces an earlier one. The entry is copied, so
  // the build list may change before the load runs.
  m_pending = Pending{*e, nullptr, nullptr, nullptr, {}};
}

void SceneManager::loadScene(std::string_view name) {
  const BuildEntry* e = entry(name);
  if (!e) {
    log::error("Scene '" + std::string(name) + "' is not in the build list");
    return;
  }
  m_pending = Pending{*e, nullptr, nullptr, nullptr, {}};
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int index) {
  auto op = std::make_shared<AsyncOperation>();
  const BuildEntry* e = entry(index);
  if (!e) {
    log::error("Scene with build index " + std::to_string(index) + " is not in the build list");
    op->error = "not in the build list";
    op->progress = 1.0f;
    // The operation is returned already finished, so a routine waiting on it goes on and can read
    // the error.
    op->isDone = true;
    return op;
  }
  m_pending = Pending{*e, op, nullptr, nullptr, {}};
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(std::string_view name) {
  const BuildEntry* e = entry(name);
  if (!e) {
    auto op = std::make_shared<AsyncOperation>();
    log::error("Scene '" + std::string(name) + "' is not in the build list");
    op->error = "not in the build list";
    op->progress = 1.0f;
    op->isDone = true;
    return op;
  }
  return loadSceneAsync(e->index);
}

std::vector<Scene*> SceneManager::loadedScenes() const { return {m_active.get(), m_persistent.get()}; }

namespace {
// Returns null on failure, with the reason in `error`. An entry without a file gives an empty
// scene and cannot fail.
std::unique_ptr<Scene> stage(const BuildEntry& e, std::string& error) {
  if (e.file.empty()) return std::make_unique<Scene>(e.name, e.index);
  return SceneLoader::load(e.file, e.name, e.index, error);
}
}  // namespace

bool SceneManager::loadNow(const BuildEntry& e, std::string* error) {
  std::string err;
  auto staged = stage(e, err);
  if (!staged) {
    m_lastError = err;
    log::error("Scene '" + e.name + "' was not loaded: " + err);
    if (error) *error = err;
    return false;
  }
  return replaceWith(std::move(staged));
}

bool SceneManager::loadFile(const std::filesystem::path& file, std::string name, int index, std::string* error) {
  return loadNow(BuildEntry{index, std::move(name), file}, error);
}

// Frees the old scene, runs the activation hooks on the new one, and only then activates its
// roots, so behaviours start after the platform layers have read the settings.
bool SceneManager::replaceWith(std::unique_ptr<Scene> staged) {
  Runtime& rt = Runtime::get();
  // The old scene goes first: its behaviours see onDeactivate and onDestroy.
  if (m_active) {
    rt.destroyScene(*m_active);
    m_active.reset();
    memory::giveBackFreed();
  }
  m_active = std::move(staged);
  m_active->m_live = true;
  for (auto& hook : m_activationHooks) hook(*m_active);
  std::vector<Ref<SceneObject>> roots;
  // Activating one root may destroy others or move them to another parent or scene, so each is
  // held by a Ref and checked again before its turn.
  for (auto& r : m_active->m_roots) roots.emplace_back(r.get());
  for (auto& ref : roots) {
    SceneObject* o = ref.get();
    if (o && o->m_parent == nullptr && o->m_scene == m_active.get() && o->activeSelf() && !o->activeInHierarchy())
      rt.objectBecameActive(*o);
  }
  m_lastError.clear();
  return true;
}

void SceneManager::processPendingLoad() {
  if (!m_pending) return;
  Pending& p = *m_pending;
  if (!p.op) {
    BuildEntry e = p.entry;
    // The request is cleared before loading, so a load asked for by a hook of either scene is kept
    // for the next frame. The entry is copied first because `p` refers to what is cleared.
    m_pending.reset();
    loadNow(e);
    return;
  }
  // Asynchronous: the new scene is built a slice a frame, and brought in on the frame after.
  if (!p.staged) {
    if (!buildSlice(p)) return;
    if (!p.staged) {
      m_lastError = p.error;
      log::error("Scene '" + p.entry.name + "' was not loaded: " + p.error);
      p.op->error = p.error;
      p.op->progress = 1.0f;
      p.op->isDone = true;
      m_pending.reset();
    }
    // A scene that has just been built waits here too: one finished in frame 10 becomes active in
    // frame 11.
    return;
  }
  auto op = p.op;
  auto staged = std::move(p.staged);
  m_pending.reset();
  replaceWith(std::move(staged));
  op->progress = 1.0f;
  // Set after the swap, so whoever waits on the operation finds the new scene already active.
  op->isDone = true;
}

bool SceneManager::buildSlice(Pending& p) {
  if (p.entry.file.empty()) {
    p.staged = std::make_unique<Scene>(p.entry.name, p.entry.index);
  } else {
    // The loader is made on the first slice and kept in the pending request, so later frames carry
    // on where the last one stopped.
    if (!p.load) p.load = SceneLoader::stage(p.entry.file, p.entry.name, p.entry.index);
    const bool ended = p.load->advance(m_slice);
    p.op->progress = p.load->progress();
    if (!ended) return false;
    p.staged = p.load->take(p.error);
    p.load.reset();
  }
  // Progress stays at 0.9 while the built scene waits; processPendingLoad sets 1.0 once it is
  // active.
  if (p.staged) p.op->progress = 0.9f;
  return true;
}

void SceneManager::shutdown() {
  Runtime& rt = Runtime::get();
  for (Scene* s : {m_active.get(), m_persistent.get()}) rt.destroyScene(*s);
  // Must follow the destroys, which leave routines and delayed calls without owners, and no later
  // frame may come to remove them.
  rt.endOrphanedWork();
  m_active = std::make_unique<Scene>("", -1);
  m_active->m_live = true;
  // Cleared last, so a load requested by a destroy hook is dropped as well.
  m_pending.reset();
}

// Tries the text as a path in every scene before trying it as a name. A root "Door" in the
// persistent scene therefore wins over a "Door" deeper in the active one.
SceneObject* findObject(std::string_view pathOrName) {
  for (Scene* s : SceneManager::get().loadedScenes())
    if (SceneObject* o = s->find(pathOrName)) return o;
  for (Scene* s : SceneManager::get().loadedScenes())
    if (SceneObject* o = s->findByName(pathOrName)) return o;
  return nullptr;
}

}  // namespace bd
