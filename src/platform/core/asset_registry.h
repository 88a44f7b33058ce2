#pragma once
// SPDX-License-Identifier: Apache-2.0
// Named assets shared by every scene (materials, textures, cubemaps, clips). A platform layer may
// give a kind a factory that makes an asset the first time its name is asked for (generated skies,
// synthesised sounds). An asset type has a `name` member and a `kAssetKind` label.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bd {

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
  static std::map<std::string, std::shared_ptr<A>>& map() {
    static std::map<std::string, std::shared_ptr<A>> m;
    return m;
  }
  static Factory& factory() {
    static Factory f;
    return f;
  }
};

}  // namespace bd
