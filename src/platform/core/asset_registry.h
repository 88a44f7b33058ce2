#pragma once
// SPDX-License-Identifier: Apache-2.0
// Named assets shared by every scene (materials, textures, cubemaps, clips). A platform layer may
// give a kind a factory that makes an asset the first time its name is asked for (generated skies,
// synthesised sounds). An asset type has a `name` member and a `kAssetKind` label. Every kind's
// shelf lives in the engine's one AssetShelves, so a restarted engine starts with none.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace bd {

class EnginePart;

// The shelves of every kind of asset, made by the engine.
class AssetShelves {
 public:
  static AssetShelves& get();
  static EnginePart enginePart();

  template <class Shelf>
  Shelf& of() {
    auto& slot = m_shelves[std::type_index(typeid(Shelf))];
    if (!slot) slot = std::make_shared<Shelf>();
    return *static_cast<Shelf*>(slot.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> m_shelves;
};

template <class A>
class Assets {
 public:
  using Factory = std::function<std::shared_ptr<A>(const std::string& name)>;

  static std::shared_ptr<A> find(const std::string& name) {
    auto& m = map();
    if (auto it = m.find(name); it != m.end()) return it->second;
    if (factory()) {
      if (auto made = factory()(name)) {
        m[name] = made;
        return made;
      }
    }
    return nullptr;
  }
  static void add(const std::string& name, std::shared_ptr<A> asset) { map()[name] = std::move(asset); }
  static bool has(const std::string& name) { return map().count(name) > 0; }
  static void setFactory(Factory f) { factory() = std::move(f); }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& [k, v] : map()) out.push_back(k);
    return out;
  }
  static void clear() { map().clear(); }

 private:
  struct Shelf {
    std::map<std::string, std::shared_ptr<A>> assets;
    Factory factory;
  };
  static std::map<std::string, std::shared_ptr<A>>& map() { return AssetShelves::get().of<Shelf>().assets; }
  static Factory& factory() { return AssetShelves::get().of<Shelf>().factory; }
};

}  // namespace bd
