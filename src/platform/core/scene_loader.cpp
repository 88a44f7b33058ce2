// SPDX-License-Identifier: Apache-2.0
#include "platform/core/scene_loader.h"

#include "platform/core/load_task.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/scene_text.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <unordered_map>

namespace bd {
namespace {

namespace fs = std::filesystem;

// The assets folder, kept by the scene manager.
fs::path& assetsRoot() { return SceneManager::get().assetsRoot; }

bool inside(const fs::path& file, const fs::path& folder) {
  auto [f, _] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return f == folder.end();
}

// Includes stay inside the assets folder, or inside the loaded file's own folder when that file
// is not among the assets.
fs::path rootFor(const fs::path& folder) {
  std::error_code ec;
  fs::path dir = fs::weakly_canonical(folder, ec);
  if (ec) dir = fs::absolute(folder, ec).lexically_normal();
  const fs::path& assets = assetsRoot();
  return !assets.empty() && inside(dir, assets) ? assets : dir;
}

// One file read during a load.
struct Document {
  fs::path file;        // canonical; empty for text handed in
  fs::path dir;         // includes resolve from here
  std::string display;  // the name used in messages
  std::string text;
  Json json;
  bool sectionsRead = false;
};

// ---- the keys of an object -------------------------------------------------------------------

// Where a key may stand: on a plain object, on an include, inside an override of a child.
enum Use : unsigned { kPlain = 1, kInclude = 2, kOverride = 4, kAll = 7 };

using ApplyBasic = bool (*)(SceneObject&, const Json&, ReadContext&);

template <class V>
bool readBasic(V& v, const Json& j, ReadContext& ctx) {
  return Codec<V>::read(v, j, ctx);
}
bool applyTag(SceneObject& o, const Json& j, ReadContext& ctx) {
  std::string t;
  if (!readBasic(t, j, ctx)) return false;
  o.setTag(std::move(t));
  return true;
}
bool applyLayer(SceneObject& o, const Json& j, ReadContext& ctx) {
  int l = 0;
  if (!readBasic(l, j, ctx)) return false;
  if (l < 0 || l > 31) return ctx.fail("layers are 0 to 31");
  o.setLayer(l);
  return true;
}
bool applyActive(SceneObject& o, const Json& j, ReadContext& ctx) {
  bool a = true;
  if (!readBasic(a, j, ctx)) return false;
  o.setActive(a);  // the scene is not live yet: no hook runs
  return true;
}
bool applyPosition(SceneObject& o, const Json& j, ReadContext& ctx) {
  Vec3 v;
  if (!readBasic(v, j, ctx)) return false;
  o.transform().setLocalPosition(v);
  return true;
}
bool applyRotation(SceneObject& o, const Json& j, ReadContext& ctx) {
  Vec3 v;
  if (!readBasic(v, j, ctx)) return false;
  o.transform().setLocalEulerAngles(v);
  return true;
}
bool applyScale(SceneObject& o, const Json& j, ReadContext& ctx) {
  Vec3 v;
  if (!readBasic(v, j, ctx)) return false;
  o.transform().setLocalScale(v);
  return true;
}

struct ObjectKey {
  std::string_view name;
  unsigned uses;
  ApplyBasic apply;  // null for keys the builder reads itself
};

// The one list of object keys. A child's name is not overridable: other files find it by name.
constexpr ObjectKey kObjectKeys[] = {
    {"include", kInclude, nullptr},     {"override", kInclude, nullptr},
    {"name", kPlain | kInclude, nullptr}, {"tag", kAll, applyTag},
    {"layer", kAll, applyLayer},        {"active", kAll, applyActive},
    {"position", kAll, applyPosition},  {"rotation", kAll, applyRotation},
    {"scale", kAll, applyScale},        {"behaviours", kPlain, nullptr},
    {"children", kAll, nullptr},
};

const ObjectKey* objectKey(std::string_view name) {
  for (const ObjectKey& k : kObjectKeys)
    if (k.name == name) return &k;
  return nullptr;
}

std::string keysFor(unsigned use) {
  std::string out;
  for (const ObjectKey& k : kObjectKeys)
    if (k.uses & use) out += (out.empty() ? "" : ", ") + std::string(k.name);
  return out;
}

bool isSection(std::string_view key) { return key == "settings" || Registry::get().section(key) != nullptr; }

std::string sectionNames() {
  std::string out = "settings";
  for (const std::string& s : Registry::get().sectionNames())
    if (s != "settings") out += ", " + s;
  return out;
}

const char* useName(unsigned use) { return use == kInclude ? "an include" : "an object"; }

// ---- the builder --------------------------------------------------------------------------------

class Builder {
 public:
  Builder(Scene& scene, ReadContext& ctx, fs::path root) : m_scene(scene), m_ctx(ctx), m_root(std::move(root)) {
    m_ctx.lineOf = [this](const std::string& file, const std::vector<ReadContext::Part>& path) -> std::size_t {
      auto it = m_byDisplay.find(file);
      return it == m_byDisplay.end() ? 0 : scene_text::lineOf(it->second->text, path);
    };
  }
  ~Builder() { m_ctx.lineOf = nullptr; }

  // The whole load: with `measure`, every file is read and parsed first and its objects counted
  // (so progress() grows with the objects built); then the objects, then the references.
  LoadTask run(std::unique_ptr<Document> top, bool measure) {
    Document& d = *top;
    m_byDisplay[d.display] = &d;
    m_includeStack.push_back(&d);
    m_bytes = d.text.size();
    // A file found again through an include is the same document (a cycle).
    if (!d.file.empty())
      m_documents.emplace(d.file, std::move(top));
    else
      m_top = std::move(top);
    if (measure) co_await readFiles(d);
    m_building = true;
    const bool built = co_await buildScene(d);
    if (!built) co_return false;
    co_return m_ctx.resolveFixups();
  }

  // How much of one slice is left; a slice starts at each resume.
  void startSlice(const LoadSlice& slice) {
    m_slice = slice;
    m_sliceSteps = 0;
    m_sliceStart = std::chrono::steady_clock::now();
  }
  // Where the work paused, to carry on from (null before the first slice and after the last).
  std::coroutine_handle<> takePaused() { return std::exchange(m_paused, {}); }

  // The share of the work done: files read (the first tenth), then objects built against the
  // count the files promised.
  float progress() const {
    if (!m_building) return m_filesKnown ? 0.1f * static_cast<float>(m_filesRead) / static_cast<float>(m_filesKnown) : 0.0f;
    if (m_estimate == 0) return 0.1f;
    const std::size_t built = std::min(m_objects, m_estimate);
    return 0.1f + 0.8f * static_cast<float>(built) / static_cast<float>(m_estimate);
  }

 private:
  // ---- slices ----------------------------------------------------------------------------------

  bool sliceSpent() const {
    if (m_slice.steps && m_sliceSteps >= m_slice.steps) return true;
    return m_slice.seconds > 0 &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - m_sliceStart).count() >= m_slice.seconds;
  }
  // Awaited before each step of work (an object, a file): suspends the load when the slice is spent.
  struct Pause {
    Builder& b;
    bool await_ready() const { return !b.sliceSpent(); }
    void await_suspend(std::coroutine_handle<> h) { b.m_paused = h; }
    void await_resume() { ++b.m_sliceSteps; }
  };
  Pause step() { return Pause{*this}; }

  LoadTask buildScene(Document& d) {
    const Json& doc = d.json;
    if (doc.is_array()) co_return co_await buildList(doc, nullptr, d);
    if (!doc.is_object()) co_return m_ctx.fail("a scene file is a JSON object with \"objects\"");
    if (!readSections(d, false)) co_return false;
    if (auto it = doc.find("objects"); it != doc.end()) {
      PathScope scope(m_ctx, "objects");
      co_return co_await buildList(*it, nullptr, d);
    }
    co_return true;
  }

  // ---- reading the files first -----------------------------------------------------------------

  // One file met while reading ahead: the objects it makes itself and the includes it names.
  struct FileCount {
    std::size_t own = 0;
    std::vector<std::string> includes;  // each include as written, relative to the file
    int state = 0;                      // for counting: 0 not yet, 1 counting, 2 counted
    std::size_t total = 0;
  };

  // Every file the scene includes, read and parsed a file a step, within the load's bounds. An
  // include that does not resolve is skipped here: building it reports the error where it stands.
  LoadTask readFiles(Document& top) {
    struct Site {
      std::string rel;
      const Document* from;
      int depth;
    };
    std::vector<Site> sites;
    auto scanned = [&](const Document& doc, int depth) {
      FileCount& fc = m_counts[&doc];
      countDocument(doc, fc);
      if (depth >= SceneLoader::kMaxIncludeDepth) return;
      for (const std::string& rel : fc.includes) sites.push_back({rel, &doc, depth + 1});
      m_filesKnown += fc.includes.size();
    };
    m_filesKnown = 1;
    scanned(top, 0);
    m_filesRead = 1;
    std::size_t read = top.text.size();
    for (std::size_t i = 0; i < sites.size() && read <= SceneLoader::kMaxLoadBytes; ++i) {
      co_await step();
      const Site site = sites[i];
      ++m_filesRead;
      const std::string key = site.from->dir.string() + '\n' + site.rel;
      if (m_resolved.contains(key)) continue;
      std::string error;
      Document* doc = resolveInclude(site.rel, *site.from, error);
      if (!doc) continue;
      m_resolved.emplace(key, doc);
      if (m_counts.contains(doc)) continue;
      read += doc->text.size();
      scanned(*doc, site.depth);
    }
    m_filesRead = m_filesKnown;
    m_estimate = totalOf(top, 0);
    co_return true;
  }

  // The objects a description makes, counting those of its includes later (by their keys).
  void countObject(const Json& desc, FileCount& fc) {
    if (!desc.is_object()) return;
    if (auto inc = desc.find("include"); inc != desc.end()) {
      if (inc->is_string()) fc.includes.push_back(inc->get<std::string>());
      if (auto ov = desc.find("override"); ov != desc.end()) countOverride(*ov, fc);
    } else {
      ++fc.own;
    }
    if (auto ch = desc.find("children"); ch != desc.end() && ch->is_array())
      for (const Json& c : *ch) countObject(c, fc);
  }
  void countOverride(const Json& changes, FileCount& fc) {
    if (!changes.is_object()) return;
    for (auto it = changes.begin(); it != changes.end(); ++it)
      if (it.key() == "children" && it.value().is_array())
        for (const Json& c : it.value()) countObject(c, fc);
      else
        countOverride(it.value(), fc);
  }
  void countDocument(const Document& doc, FileCount& fc) {
    const Json& j = doc.json;
    const Json* list = j.is_array() ? &j : nullptr;
    if (j.is_object())
      if (auto it = j.find("objects"); it != j.end()) list = &*it;
    if (!list) return countObject(j, fc);
    if (list->is_array())
      for (const Json& o : *list) countObject(o, fc);
  }
  // A file's objects with those of everything it includes, as often as it includes them; a
  // cycle or a file beyond the include depth adds nothing (building it fails anyway).
  std::size_t totalOf(const Document& doc, int depth) {
    auto it = m_counts.find(&doc);
    if (it == m_counts.end() || depth > SceneLoader::kMaxIncludeDepth) return 0;
    FileCount& fc = it->second;
    if (fc.state == 2) return fc.total;
    if (fc.state == 1) return 0;
    fc.state = 1;
    std::size_t total = fc.own;
    for (const std::string& rel : fc.includes)
      if (auto r = m_resolved.find(doc.dir.string() + '\n' + rel); r != m_resolved.end())
        total = std::min(total + totalOf(*r->second, depth + 1), SceneLoader::kMaxObjects + 1);
    fc.state = 2;
    fc.total = total;
    return total;
  }

  // The sections of a file, once per load. Beside one object they share the object's keys.
  bool readSections(Document& d, bool besideObject) {
    if (d.sectionsRead) return true;
    d.sectionsRead = true;
    for (auto it = d.json.begin(); it != d.json.end(); ++it) {
      const std::string& key = it.key();
      if (besideObject ? objectKey(key) != nullptr : (key == "objects" || key == "name")) continue;
      PathScope scope(m_ctx, key);
      const auto* handler = Registry::get().section(key);
      if (key == "settings") {
        // Scene settings are kept for the platform layers even when none of them checks them.
        if (!it.value().is_object()) return m_ctx.fail("\"settings\" is an object");
        if (handler && !(*handler)(it.value(), m_ctx)) return false;
        for (auto v = it.value().begin(); v != it.value().end(); ++v) m_scene.settings[v.key()] = v.value();
        continue;
      }
      if (!handler && besideObject)
        return m_ctx.fail("unknown key '" + key + "' of an object (" + keysFor(kPlain) + ", or a section: " +
                          sectionNames() + ")");
      if (!handler) return m_ctx.fail("unknown section '" + key + "' (objects, " + sectionNames() + ")");
      if (!(*handler)(it.value(), m_ctx)) return false;
    }
    return true;
  }

  bool checkKeys(const Json& desc, unsigned use, bool sectionsBeside) {
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      const ObjectKey* k = objectKey(it.key());
      if (k && (k->uses & use)) continue;
      if (sectionsBeside && !k && isSection(it.key())) continue;
      PathScope s(m_ctx, it.key());
      return m_ctx.fail("unknown key '" + it.key() + "' of " + useName(use) + " (" + keysFor(use) + ")");
    }
    return true;
  }

  bool applyBasics(SceneObject& o, const Json& desc) {
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      const ObjectKey* k = objectKey(it.key());
      if (!k || !k->apply) continue;
      PathScope s(m_ctx, it.key());
      if (!k->apply(o, it.value(), m_ctx)) return false;
    }
    return true;
  }

  LoadTask buildList(const Json& list, SceneObject* parent, const Document& d) {
    if (!list.is_array()) co_return m_ctx.fail("expected a list of objects, got " + jsonTypeName(list));
    if (m_objectDepth >= SceneLoader::kMaxObjectDepth)
      co_return m_ctx.fail("objects are nested more than " + std::to_string(SceneLoader::kMaxObjectDepth) + " deep");
    ++m_objectDepth;
    bool ok = true;
    for (std::size_t i = 0; ok && i < list.size(); ++i) {
      PathScope scope(m_ctx, i);
      ok = co_await buildObject(list[i], parent, d, nullptr);
    }
    --m_objectDepth;
    co_return ok;
  }

  SceneObject* makeObject(SceneObject* parent) {
    if (++m_objects > SceneLoader::kMaxObjects) {
      m_ctx.fail("the scene holds more than " + std::to_string(SceneLoader::kMaxObjects) + " objects");
      return nullptr;
    }
    // The scene is not live yet, so creating and hiding objects runs no hooks.
    return parent ? SceneObject::create("Object", &parent->transform()) : SceneObject::create("Object", &m_scene);
  }

  // The object an include places: the included file's root, named as the outermost include says.
  struct IncludedRoot {
    const std::string* name = nullptr;  // null: keep the file's own name
    SceneObject* made = nullptr;
  };

  // One object description, plain or an include. `root` is set when the description is the root
  // object of an included file.
  LoadTask buildObject(const Json& desc, SceneObject* parent, const Document& d, IncludedRoot* root) {
    co_await step();
    if (!desc.is_object()) co_return m_ctx.fail("an object is a JSON object, got " + jsonTypeName(desc));
    if (desc.contains("include")) co_return co_await buildInclude(desc, parent, d, root);
    if (!checkKeys(desc, kPlain, root != nullptr)) co_return false;
    SceneObject* o = makeObject(parent);
    if (!o) co_return false;
    if (auto it = desc.find("name"); it != desc.end()) {
      PathScope s(m_ctx, "name");
      std::string n;
      if (!readBasic(n, *it, m_ctx)) co_return false;
      o->setName(std::move(n));
    }
    if (root) {
      if (root->name) o->setName(*root->name);
      root->made = o;
      // Known before any field is read, so "./" paths resolve to where the object really ends up.
      m_ctx.basePath = o->path();
    }
    if (!applyBasics(*o, desc)) co_return false;
    if (auto it = desc.find("behaviours"); it != desc.end()) {
      PathScope s(m_ctx, "behaviours");
      if (!it->is_array()) co_return m_ctx.fail("\"behaviours\" is a list");
      for (std::size_t i = 0; i < it->size(); ++i) {
        PathScope s2(m_ctx, i);
        if (!buildBehaviour(*o, (*it)[i])) co_return false;
      }
    }
    if (auto it = desc.find("children"); it != desc.end()) {
      PathScope s(m_ctx, "children");
      const bool built = co_await buildList(*it, o, d);
      if (!built) co_return false;
    }
    co_return true;
  }

  bool buildBehaviour(SceneObject& o, const Json& desc) {
    if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
      return m_ctx.fail("a behaviour is an object with a \"type\"");
    for (auto it = desc.begin(); it != desc.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields") {
        PathScope s(m_ctx, it.key());
        return m_ctx.fail("unknown key '" + it.key() + "' of a behaviour (type, enabled, fields)");
      }
    const std::string& typeName = desc["type"].get_ref<const std::string&>();
    const TypeInfo* type = Registry::get().find(typeName);
    {
      PathScope s(m_ctx, "type");
      if (!type || !type->isBehaviour) return m_ctx.fail("unknown behaviour type '" + typeName + "'");
      if (!type->addTo) return m_ctx.fail("'" + typeName + "' cannot be placed on an object");
    }
    Behaviour* b = type->addTo(o);
    if (auto it = desc.find("enabled"); it != desc.end()) {
      PathScope s(m_ctx, "enabled");
      bool e = true;
      if (!readBasic(e, *it, m_ctx)) return false;
      b->setEnabled(e);
    }
    if (auto it = desc.find("fields"); it != desc.end()) {
      PathScope s(m_ctx, "fields");
      if (!readRecordFields(type, type->fromBehaviour(b), *it, m_ctx)) return false;
    }
    return true;
  }

  LoadTask buildInclude(const Json& site, SceneObject* parent, const Document& d, IncludedRoot* outer) {
    if (!checkKeys(site, kInclude, outer != nullptr)) co_return false;
    std::string name;
    const std::string* rename = outer ? outer->name : nullptr;
    if (auto it = site.find("name"); !rename && it != site.end()) {
      PathScope s(m_ctx, "name");
      if (!readBasic(name, *it, m_ctx)) co_return false;
      rename = &name;
    }
    Document* inc = openInclude(site, d);
    if (!inc) co_return false;
    const bool several = inc->json.is_object() && inc->json.contains("objects");
    if (several && (rename || outer || site.contains("override") || site.contains("children"))) {
      PathScope s(m_ctx, "include");
      co_return m_ctx.fail("a file of several objects is included as it stands: no name, override or children, "
                           "and not as the root of another file");
    }

    IncludedRoot root{rename, nullptr};
    bool ok;
    {
      EnterFile enter(*this, *inc);
      if (!inc->json.is_object()) {
        ok = m_ctx.fail("an included file holds one object or {\"objects\": [...]}");
      } else if (!readSections(*inc, !several)) {
        ok = false;
      } else if (several) {
        PathScope s(m_ctx, "objects");
        ok = co_await buildList(inc->json["objects"], parent, *inc);
      } else {
        ok = co_await buildObject(inc->json, parent, *inc, &root);
      }
    }
    if (!ok) co_return false;
    if (!root.made) co_return true;
    SceneObject& made = *root.made;
    if (outer) {
      outer->made = &made;
      m_ctx.basePath = made.path();  // this include is the root of the file being read
    }
    if (!applyBasics(made, site)) co_return false;
    if (auto it = site.find("override"); it != site.end()) {
      PathScope s(m_ctx, "override");
      const std::string base = m_ctx.basePath;
      m_ctx.basePath = made.path();
      const bool overridden = co_await applyOverride(made, *it, d, false);
      m_ctx.basePath = base;
      if (!overridden) co_return false;
    }
    if (auto it = site.find("children"); it != site.end()) {
      PathScope s(m_ctx, "children");
      const bool built = co_await buildList(*it, &made, d);
      if (!built) co_return false;
    }
    co_return true;
  }

  // Changes to an included object: behaviour types map to fields, other keys are children's
  // paths mapping to the same form plus the child's basics (`basics`) and new children.
  LoadTask applyOverride(SceneObject& target, const Json& changes, const Document& d, bool basics) {
    if (!changes.is_object())
      co_return m_ctx.fail("an override maps behaviour types and children's paths to changes, got " +
                           jsonTypeName(changes));
    for (auto it = changes.begin(); it != changes.end(); ++it) {
      const std::string& key = it.key();
      PathScope s(m_ctx, key);
      if (const ObjectKey* k = objectKey(key); basics && k) {
        if (!(k->uses & kOverride))
          co_return m_ctx.fail("'" + key + "' cannot be overridden (" + keysFor(kOverride) +
                               ", a behaviour type or a child's path)");
        if (k->apply && !k->apply(target, it.value(), m_ctx)) co_return false;
        if (key == "children") {
          const bool built = co_await buildList(it.value(), &target, d);
          if (!built) co_return false;
        }
        continue;
      }
      if (!key.starts_with("./"))
        if (const TypeInfo* type = Registry::get().find(key); type && type->isBehaviour) {
          Behaviour* b = target.getBehaviour(*type);
          if (!b) co_return m_ctx.fail("'" + target.name() + "' has no " + key);
          if (!readRecordFields(type, type->fromBehaviour(b), it.value(), m_ctx)) co_return false;
          continue;
        }
      const std::string_view path = key.starts_with("./") ? std::string_view(key).substr(2) : std::string_view(key);
      SceneObject* child = path.empty() ? nullptr : target.findChild(path);
      if (!child)
        co_return m_ctx.fail("'" + target.name() + "' has no child '" + std::string(path) +
                             "' (nor is it a behaviour type)");
      if (!it.value().is_object())
        co_return m_ctx.fail("the changes to a child are an object, got " + jsonTypeName(it.value()));
      const bool changed = co_await applyOverride(*child, it.value(), d, true);
      if (!changed) co_return false;
    }
    co_return true;
  }

  // Resolves, confines, reads and parses an included file (each file once per load).
  Document* openInclude(const Json& site, const Document& from) {
    PathScope s(m_ctx, "include");
    std::string rel;
    if (!readBasic(rel, site["include"], m_ctx)) return nullptr;
    const fs::path relPath(rel);
    if (rel.empty() || relPath.is_absolute()) {
      m_ctx.fail("an include is a file's path relative to the file that includes it");
      return nullptr;
    }
    if (m_includeStack.size() > static_cast<std::size_t>(SceneLoader::kMaxIncludeDepth)) {
      m_ctx.fail("includes are nested more than " + std::to_string(SceneLoader::kMaxIncludeDepth) + " files deep");
      return nullptr;
    }
    // Resolving a path walks the file system; a prefab placed many times is resolved once.
    const std::string key = from.dir.string() + '\n' + rel;
    Document* doc = nullptr;
    if (auto it = m_resolved.find(key); it != m_resolved.end()) {
      doc = it->second;
    } else {
      std::string error;
      if (!(doc = resolveInclude(rel, from, error))) {
        m_ctx.fail(error);
        return nullptr;
      }
      m_resolved.emplace(key, doc);
    }
    for (const Document* open : m_includeStack)
      if (open == doc) {
        m_ctx.fail("include cycle: '" + rel + "' includes itself");
        return nullptr;
      }
    // Counted at every include: a file included twice by each of its includers doubles each time.
    m_bytes += doc->text.size();
    if (m_bytes > SceneLoader::kMaxLoadBytes) {
      m_ctx.fail("the included files add up to more than " + std::to_string(SceneLoader::kMaxLoadBytes >> 20) + " MB");
      return nullptr;
    }
    return doc;
  }

  // The canonical file of an include, inside the root, read and parsed (once per file); null with
  // `error` set when it cannot be.
  Document* resolveInclude(const std::string& rel, const Document& from, std::string& error) {
    std::error_code ec;
    const fs::path file = fs::canonical(from.dir / fs::path(rel), ec);
    if (ec) {
      error = "cannot include '" + rel + "': no such file";
      return nullptr;
    }
    if (!inside(file, m_root)) {
      error = "cannot include '" + rel + "': it is outside the assets folder";
      return nullptr;
    }
    if (auto it = m_documents.find(file); it != m_documents.end()) return it->second.get();
    auto made = std::make_unique<Document>();
    made->file = file;
    made->dir = file.parent_path();
    made->display = file.string();
    std::string why;
    if (!scene_text::readFile(file, SceneLoader::kMaxFileBytes, made->text, why) ||
        !scene_text::parse(made->text, made->display, SceneLoader::kMaxDepth, made->json, why)) {
      error = "cannot include '" + rel + "': " + why;
      return nullptr;
    }
    Document* doc = made.get();
    m_byDisplay[doc->display] = doc;
    m_documents.emplace(file, std::move(made));
    return doc;
  }

  // Reading inside an included file: its own name and JSON path in messages, its own "./" root.
  struct EnterFile {
    Builder& b;
    std::string file, basePath;
    std::vector<ReadContext::Part> path;
    EnterFile(Builder& builder, const Document& d)
        : b(builder), file(d.display), basePath(std::move(b.m_ctx.basePath)), path(std::move(b.m_ctx.path)) {
      std::swap(b.m_ctx.file, file);
      b.m_ctx.path.clear();
      b.m_ctx.basePath.clear();
      b.m_includeStack.push_back(&d);
    }
    ~EnterFile() {
      b.m_includeStack.pop_back();
      b.m_ctx.file = std::move(file);
      b.m_ctx.path = std::move(path);
      b.m_ctx.basePath = std::move(basePath);
    }
    EnterFile(const EnterFile&) = delete;
    EnterFile& operator=(const EnterFile&) = delete;
  };

  Scene& m_scene;
  ReadContext& m_ctx;
  fs::path m_root;
  std::unique_ptr<Document> m_top;
  std::map<fs::path, std::unique_ptr<Document>> m_documents;
  std::map<std::string, const Document*, std::less<>> m_byDisplay;
  std::unordered_map<std::string, Document*> m_resolved;  // folder and include text → file
  std::vector<const Document*> m_includeStack;
  std::size_t m_objects = 0;
  std::size_t m_bytes = 0;
  int m_objectDepth = 0;

  LoadSlice m_slice;
  std::size_t m_sliceSteps = 0;
  std::chrono::steady_clock::time_point m_sliceStart;
  std::coroutine_handle<> m_paused;

  std::unordered_map<const Document*, FileCount> m_counts;
  std::size_t m_filesKnown = 0, m_filesRead = 0;
  std::size_t m_estimate = 0;  // objects the files promise
  bool m_building = false;
};


}  // namespace

// ---- a load, in slices ------------------------------------------------------------------------------

struct StagedLoad::Impl {
  Impl(std::unique_ptr<Document> doc, fs::path root, const std::string& name, int buildIndex, bool measure)
      : scene(std::make_unique<Scene>(name, buildIndex)),
        display(doc->display),
        builder(*scene, ctx, std::move(root)),
        task(start(std::move(doc), measure)) {
    task.setRunner(runner);
  }
  // A load that failed before it began (its first file could not be read).
  explicit Impl(std::string failure) : builder(*placeholder(), ctx, {}), task(nothing()), error(std::move(failure)), ended(true) {}

  LoadTask start(std::unique_ptr<Document> doc, bool measure) {
    ctx.file = doc->display;
    ctx.deferred = true;
    ctx.scene = scene.get();
    return builder.run(std::move(doc), measure);
  }
  static LoadTask nothing() { co_return false; }
  Scene* placeholder() {
    scene = std::make_unique<Scene>("", -1);
    return scene.get();
  }

  bool advance(const LoadSlice& slice) {
    if (ended) return true;
    builder.startSlice(slice);
    std::coroutine_handle<> next = builder.takePaused();
    if (!next && !begun) next = task.handle();
    begun = true;
    if (next) runner.run(next);
    if (!task.done()) return false;
    bool ok = false;
    try {
      ok = task.result();
    } catch (const std::exception& e) {
      // The readers check every shape; this is the last guard for anything they missed.
      ctx.fail(std::string("unexpected value: ") + e.what());
    }
    if (!ok) {
      error = ctx.error.empty() ? display + ": the scene could not be built" : ctx.error;
      scene.reset();
    }
    ended = true;
    return true;
  }

  std::unique_ptr<Scene> scene;
  std::string display;
  ReadContext ctx;
  Builder builder;
  LoadRunner runner;  // before the task: the task's frames go first
  LoadTask task;
  std::string error;
  bool begun = false;
  bool ended = false;
  float shown = 0.0f;
};

StagedLoad::StagedLoad(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
StagedLoad::~StagedLoad() = default;

bool StagedLoad::advance(const LoadSlice& slice) { return m_impl->advance(slice); }
bool StagedLoad::ended() const { return m_impl->ended; }

float StagedLoad::progress() const {
  Impl& i = *m_impl;
  const float now = i.ended ? 0.9f : std::min(i.builder.progress(), 0.9f);
  i.shown = std::max(i.shown, now);
  return i.shown;
}

std::unique_ptr<Scene> StagedLoad::take(std::string& error) {
  error = m_impl->error;
  if (!error.empty()) return nullptr;
  return std::move(m_impl->scene);
}

// ---- the loader -------------------------------------------------------------------------------------

namespace {

// The first file of a load, read and parsed; null with `error` set.
std::unique_ptr<Document> readFirst(const fs::path& file, std::string& error) {
  auto doc = std::make_unique<Document>();
  doc->display = file.string();
  if (!scene_text::readFile(file, SceneLoader::kMaxFileBytes, doc->text, error)) return nullptr;
  if (!scene_text::parse(doc->text, doc->display, SceneLoader::kMaxDepth, doc->json, error)) return nullptr;
  std::error_code ec;
  doc->file = fs::weakly_canonical(file, ec);
  if (ec) doc->file = file;
  doc->dir = doc->file.parent_path();
  return doc;
}

// A load done in one go: the same builder with no limit to its slice.
std::unique_ptr<Scene> buildAtOnce(std::unique_ptr<Document> doc, const fs::path& root, const std::string& name,
                                   int buildIndex, std::string& error) {
  StagedLoad::Impl load(std::move(doc), root, name, buildIndex, false);
  load.advance(LoadSlice{});
  error = load.error;
  if (!error.empty()) return nullptr;
  return std::move(load.scene);
}

}  // namespace

fs::path SceneLoader::includeRoot(const fs::path& folder) { return rootFor(folder); }

void SceneLoader::setAssetsRoot(const fs::path& root) {
  std::error_code ec;
  fs::path canonical = root.empty() ? fs::path() : fs::weakly_canonical(root, ec);
  assetsRoot() = ec ? root : canonical;
}

std::unique_ptr<Scene> SceneLoader::load(const fs::path& file, const std::string& name, int buildIndex,
                                         std::string& error) {
  auto doc = readFirst(file, error);
  if (!doc) return nullptr;
  const fs::path root = rootFor(doc->dir);
  return buildAtOnce(std::move(doc), root, name, buildIndex, error);
}

std::unique_ptr<StagedLoad> SceneLoader::stage(const fs::path& file, const std::string& name, int buildIndex) {
  std::string error;
  auto doc = readFirst(file, error);
  if (!doc) return std::make_unique<StagedLoad>(std::make_unique<StagedLoad::Impl>(std::move(error)));
  const fs::path root = rootFor(doc->dir);
  return std::make_unique<StagedLoad>(std::make_unique<StagedLoad::Impl>(std::move(doc), root, name, buildIndex, true));
}

std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const std::string& displayName,
                                             const fs::path& baseDir, const std::string& name, int buildIndex,
                                             std::string& error) {
  auto doc = std::make_unique<Document>();
  doc->display = displayName;
  doc->text = text;
  if (!scene_text::parse(doc->text, displayName, kMaxDepth, doc->json, error)) return nullptr;
  std::error_code ec;
  doc->dir = fs::weakly_canonical(baseDir, ec);
  if (ec) doc->dir = baseDir;
  const fs::path root = rootFor(baseDir);
  return buildAtOnce(std::move(doc), root, name, buildIndex, error);
}

}  // namespace bd
