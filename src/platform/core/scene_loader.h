#pragma once
// Reads scene files. A file is a JSON object:
//   { "settings": {...}, "<section>": {...}, "objects": [ <object>, ... ] }
// where an object is
//   { "name": "Bus", "tag": "Player", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll], "scale": [x, y, z],
//     "behaviours": [ { "type": "MainScript", "enabled": true, "fields": { ... } } ],
//     "children": [ <object>, ... ] }
// or an include of another file (its single root object, optionally renamed and moved, its
// behaviours' fields overridden and children added):
//   { "include": "vehicles/bus0.json", "name": "Bus 0", "position": [...],
//     "override": { "VehicleController": { "maxSpeed": 90 } }, "children": [...] }
// A reference is the path of an object from the scene root ("Canvas/PauseScreen"); "./Marker" is
// relative to the root object of the file it is written in. Any error fails the whole load with
// one message naming the file and the JSON path.
#include "platform/core/scene.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bd {

class SceneLoader {
 public:
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  static constexpr int kMaxDepth = 96;

  // Builds a scene that is not yet live (no hook has run). Null with `error` set on a bad file.
  static std::unique_ptr<Scene> load(const std::filesystem::path& file, const std::string& name, int buildIndex,
                                     std::string& error);
  // Same, from text (tests and fuzzing); `displayName` names it in messages, includes resolve
  // relative to `baseDir`.
  static std::unique_ptr<Scene> loadText(const std::string& text, const std::string& displayName,
                                         const std::filesystem::path& baseDir, const std::string& name,
                                         int buildIndex, std::string& error);
};

}  // namespace bd
