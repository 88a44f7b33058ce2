#pragma once
// SPDX-License-Identifier: Apache-2.0
// Reads scene files. A file is JSON (with // and /* */ comments allowed) holding an object:
//   { "settings": {...}, "<section>": {...}, "objects": [ <object>, ... ] }
// Sections ("materials", ...) are read before the objects, so objects may use what they define.
// An object is
//   { "name": "Bus", "tag": "Player", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//     "behaviours": [ { "type": "MainScript", "enabled": true, "fields": { ... } } ],
//     "children": [ <object>, ... ] }
//
// Includes. An object may instead include another file:
//   { "include": "vehicles/bus.json", "name": "Bus 0", "position": [...], "active": false,
//     "override": { ... }, "children": [ <object>, ... ] }
// The path is relative to the including file and must stay inside the assets folder (links are
// followed first). The included file holds either one object, beside which it may carry its own
// sections (a bus bringing its materials):
//   { "materials": {...}, "name": "Bus", "behaviours": [...], "children": [...] }
// or a scene-like { "<section>": {...}, "objects": [...] } whose objects are all placed where
// the include stands (such an include takes no name, override or children). The one object may
// itself be an include, so a variant of a prefab is a file holding one include and its overrides.
// The include's basics (name, tag, layer, active, position, rotation, scale) replace those of the
// included object, "children" are added to it, and "override" changes it after it is built:
//   "override": {
//     "VehicleController": { "maxSpeed": 90 },           // a behaviour type: fields of the
//                                                        //   included object's behaviour
//     "Model/Body": {                                    // any other key: a child's path
//       "position": [0, 2.4, 0], "active": true,         //   its basics (not its name),
//       "MeshRenderer": { "material": "BusPaintRed" },   //   its behaviours' fields,
//       "Lamp": { "active": false },                     //   its own children's paths,
//       "children": [ <object>, ... ] } }                //   and new children
// A key is read as a behaviour type when one of that name is registered; "./Camera" names a
// child even when a type is called so. Inside "override", "./" paths are relative to the
// included object. Overrides of nested includes apply innermost first, so the outer file wins.
//
// A reference is the path of an object from the scene root ("Canvas/PauseScreen"); "./Marker" is
// relative to the root object of the file it is written in. Any error fails the whole load with
// one message naming the file, the line and the JSON path ("bus.json:12 at /children/0/...").
// One load is bounded (each file, the include depth, the objects and bytes it produces), so a
// hostile file ends as a load error rather than exhausting the stack or the memory.
#include "platform/core/scene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bd {

// A load spread over slices (one a frame): every file is read and parsed and its objects counted,
// then the objects are built, then the references resolved. The scene is not live (no hook runs)
// until it is taken. Dropping a staged load part-way frees what it built.
class StagedLoad {
 public:
  ~StagedLoad();
  StagedLoad(const StagedLoad&) = delete;
  StagedLoad& operator=(const StagedLoad&) = delete;

  // Works for one slice; true once the load has ended, built or failed.
  bool advance(const LoadSlice& slice);
  bool ended() const;
  // The share of the work done, 0..1, growing with the files read and the objects built against
  // the count the files promise; it never goes back. 0.9 once the scene is built: what is left is
  // bringing it in (the caller's).
  float progress() const;
  // Once the load has ended: the built scene, or null with `error` set.
  std::unique_ptr<Scene> take(std::string& error);

  struct Impl;  // the loader's own
  explicit StagedLoad(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> m_impl;
};

class SceneLoader {
 public:
  static constexpr std::size_t kMaxFileBytes = 64u << 20;   // one file
  static constexpr std::size_t kMaxLoadBytes = 256u << 20;  // all files, counted at each include
  static constexpr int kMaxDepth = 96;                      // JSON nesting inside one file
  static constexpr int kMaxIncludeDepth = 32;               // files including files
  static constexpr int kMaxObjectDepth = 256;               // parents above an object
  static constexpr std::size_t kMaxObjects = 200'000;       // objects of one load

  // Includes resolve inside this folder (the game's assets). A file loaded from outside it (a
  // test's or the driver's own file), or any file while no folder is set, keeps its includes
  // inside its own folder.
  static void setAssetsRoot(const std::filesystem::path& root);
  // The folder that files named by a scene file in `folder` (includes, models) must stay inside.
  static std::filesystem::path includeRoot(const std::filesystem::path& folder);

  // Builds a scene that is not yet live (no hook has run). Null with `error` set on a bad file.
  static std::unique_ptr<Scene> load(const std::filesystem::path& file, const std::string& name, int buildIndex,
                                     std::string& error);
  // The same load, spread over slices (the asynchronous loads of the scene manager).
  static std::unique_ptr<StagedLoad> stage(const std::filesystem::path& file, const std::string& name,
                                           int buildIndex);
  // Same, from text (tests and fuzzing); `displayName` names it in messages, includes resolve
  // relative to `baseDir`.
  static std::unique_ptr<Scene> loadText(const std::string& text, const std::string& displayName,
                                         const std::filesystem::path& baseDir, const std::string& name,
                                         int buildIndex, std::string& error);
};

}  // namespace bd
