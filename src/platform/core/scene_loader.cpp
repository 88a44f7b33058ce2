#include "platform/core/scene_loader.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/scene_text.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace bd {
namespace {

namespace fs = std::filesystem;

fs::path& assetsRoot() {
  static fs::path root;
  return root;
}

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

  bool run(std::unique_ptr<Document> top) {
    Document& d = *top;
    m_byDisplay[d.display] = &d;
    m_includeStack.push_back(&d);
    m_bytes = d.text.size();
    // A file found again through an include is the same document (a cycle).
    if (!d.file.empty())
      m_documents.emplace(d.file, std::move(top));
    else
      m_top = std::move(top);
    const Json& doc = d.json;
    if (doc.is_array()) return buildList(doc, nullptr, d);
    if (!doc.is_object()) return m_ctx.fail("a scene file is a JSON object with \"objects\"");
    if (!readSections(d, false)) return false;
    if (auto it = doc.find("objects"); it != doc.end()) {
      PathScope scope(m_ctx, "objects");
      return buildList(*it, nullptr, d);
    }
    return true;
  }

 private:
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

  bool buildList(const Json& list, SceneObject* parent, const Document& d) {
    if (!list.is_array()) return m_ctx.fail("expected a list of objects, got " + jsonTypeName(list));
    if (m_objectDepth >= SceneLoader::kMaxObjectDepth)
      return m_ctx.fail("objects are nested more than " + std::to_string(SceneLoader::kMaxObjectDepth) + " deep");
    ++m_objectDepth;
    bool ok = true;
    for (std::size_t i = 0; ok && i < list.size(); ++i) {
      PathScope scope(m_ctx, i);
      ok = buildObject(list[i], parent, d, nullptr);
    }
    --m_objectDepth;
    return ok;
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
  bool buildObject(const Json& desc, SceneObject* parent, const Document& d, IncludedRoot* root) {
    if (!desc.is_object()) return m_ctx.fail("an object is a JSON object, got " + jsonTypeName(desc));
    if (desc.contains("include")) return buildInclude(desc, parent, d, root);
    if (!checkKeys(desc, kPlain, root != nullptr)) return false;
    SceneObject* o = makeObject(parent);
    if (!o) return false;
    if (auto it = desc.find("name"); it != desc.end()) {
      PathScope s(m_ctx, "name");
      std::string n;
      if (!readBasic(n, *it, m_ctx)) return false;
      o->setName(std::move(n));
    }
    if (root) {
      if (root->name) o->setName(*root->name);
      root->made = o;
      // Known before any field is read, so "./" paths resolve to where the object really ends up.
      m_ctx.basePath = o->path();
    }
    if (!applyBasics(*o, desc)) return false;
    if (auto it = desc.find("behaviours"); it != desc.end()) {
      PathScope s(m_ctx, "behaviours");
      if (!it->is_array()) return m_ctx.fail("\"behaviours\" is a list");
      for (std::size_t i = 0; i < it->size(); ++i) {
        PathScope s2(m_ctx, i);
        if (!buildBehaviour(*o, (*it)[i])) return false;
      }
    }
    if (auto it = desc.find("children"); it != desc.end()) {
      PathScope s(m_ctx, "children");
      if (!buildList(*it, o, d)) return false;
    }
    return true;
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

  bool buildInclude(const Json& site, SceneObject* parent, const Document& d, IncludedRoot* outer) {
    if (!checkKeys(site, kInclude, outer != nullptr)) return false;
    std::string name;
    const std::string* rename = outer ? outer->name : nullptr;
    if (auto it = site.find("name"); !rename && it != site.end()) {
      PathScope s(m_ctx, "name");
      if (!readBasic(name, *it, m_ctx)) return false;
      rename = &name;
    }
    Document* inc = openInclude(site, d);
    if (!inc) return false;
    const bool several = inc->json.is_object() && inc->json.contains("objects");
    if (several && (rename || outer || site.contains("override") || site.contains("children"))) {
      PathScope s(m_ctx, "include");
      return m_ctx.fail("a file of several objects is included as it stands: no name, override or children, "
                        "and not as the root of another file");
    }

    IncludedRoot root{rename, nullptr};
    bool ok;
    {
      EnterFile enter(*this, *inc);
      if (!inc->json.is_object())
        ok = m_ctx.fail("an included file holds one object or {\"objects\": [...]}");
      else if (!readSections(*inc, !several))
        ok = false;
      else if (several) {
        PathScope s(m_ctx, "objects");
        ok = buildList(inc->json["objects"], parent, *inc);
      } else {
        ok = buildObject(inc->json, parent, *inc, &root);
      }
    }
    if (!ok) return false;
    if (!root.made) return true;
    SceneObject& made = *root.made;
    if (outer) {
      outer->made = &made;
      m_ctx.basePath = made.path();  // this include is the root of the file being read
    }
    if (!applyBasics(made, site)) return false;
    if (auto it = site.find("override"); it != site.end()) {
      PathScope s(m_ctx, "override");
      const std::string base = m_ctx.basePath;
      m_ctx.basePath = made.path();
      const bool overridden = applyOverride(made, *it, d, false);
      m_ctx.basePath = base;
      if (!overridden) return false;
    }
    if (auto it = site.find("children"); it != site.end()) {
      PathScope s(m_ctx, "children");
      if (!buildList(*it, &made, d)) return false;
    }
    return true;
  }

  // Changes to an included object: behaviour types map to fields, other keys are children's
  // paths mapping to the same form plus the child's basics (`basics`) and new children.
  bool applyOverride(SceneObject& target, const Json& changes, const Document& d, bool basics) {
    if (!changes.is_object())
      return m_ctx.fail("an override maps behaviour types and children's paths to changes, got " + jsonTypeName(changes));
    for (auto it = changes.begin(); it != changes.end(); ++it) {
      const std::string& key = it.key();
      PathScope s(m_ctx, key);
      if (const ObjectKey* k = objectKey(key); basics && k) {
        if (!(k->uses & kOverride))
          return m_ctx.fail("'" + key + "' cannot be overridden (" + keysFor(kOverride) +
                            ", a behaviour type or a child's path)");
        if (k->apply && !k->apply(target, it.value(), m_ctx)) return false;
        if (key == "children" && !buildList(it.value(), &target, d)) return false;
        continue;
      }
      if (!key.starts_with("./"))
        if (const TypeInfo* type = Registry::get().find(key); type && type->isBehaviour) {
          Behaviour* b = target.getBehaviour(*type);
          if (!b) return m_ctx.fail("'" + target.name() + "' has no " + key);
          if (!readRecordFields(type, type->fromBehaviour(b), it.value(), m_ctx)) return false;
          continue;
        }
      const std::string_view path = key.starts_with("./") ? std::string_view(key).substr(2) : std::string_view(key);
      SceneObject* child = path.empty() ? nullptr : target.findChild(path);
      if (!child)
        return m_ctx.fail("'" + target.name() + "' has no child '" + std::string(path) +
                          "' (nor is it a behaviour type)");
      if (!it.value().is_object())
        return m_ctx.fail("the changes to a child are an object, got " + jsonTypeName(it.value()));
      if (!applyOverride(*child, it.value(), d, true)) return false;
    }
    return true;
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
    if (auto it = m_resolved.find(key); it != m_resolved.end())
      doc = it->second;
    else if (!(doc = resolveInclude(rel, from)))
      return nullptr;
    else
      m_resolved.emplace(key, doc);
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

  // The canonical file of an include, inside the root, read and parsed (once per file).
  Document* resolveInclude(const std::string& rel, const Document& from) {
    std::error_code ec;
    const fs::path file = fs::canonical(from.dir / fs::path(rel), ec);
    if (ec) {
      m_ctx.fail("cannot include '" + rel + "': no such file");
      return nullptr;
    }
    if (!inside(file, m_root)) {
      m_ctx.fail("cannot include '" + rel + "': it is outside the assets folder");
      return nullptr;
    }
    if (auto it = m_documents.find(file); it != m_documents.end()) return it->second.get();
    auto made = std::make_unique<Document>();
    made->file = file;
    made->dir = file.parent_path();
    made->display = file.string();
    std::string error;
    if (!scene_text::readFile(file, SceneLoader::kMaxFileBytes, made->text, error) ||
        !scene_text::parse(made->text, made->display, SceneLoader::kMaxDepth, made->json, error)) {
      m_ctx.fail("cannot include '" + rel + "': " + error);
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
};

std::unique_ptr<Scene> build(std::unique_ptr<Document> doc, const fs::path& root, const std::string& name,
                             int buildIndex, std::string& error) {
  auto scene = std::make_unique<Scene>(name, buildIndex);
  const std::string display = doc->display;
  ReadContext ctx;
  ctx.file = display;
  ctx.deferred = true;
  ctx.scene = scene.get();
  bool ok = false;
  {
    Builder builder(*scene, ctx, root);
    try {
      ok = builder.run(std::move(doc)) && ctx.resolveFixups();
    } catch (const std::exception& e) {
      // The readers check every shape; this is the last guard for anything they missed.
      ctx.fail(std::string("unexpected value: ") + e.what());
      ok = false;
    }
  }
  if (!ok) {
    error = ctx.error.empty() ? display + ": the scene could not be built" : ctx.error;
    return nullptr;
  }
  return scene;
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
  auto doc = std::make_unique<Document>();
  doc->display = file.string();
  if (!scene_text::readFile(file, kMaxFileBytes, doc->text, error)) return nullptr;
  if (!scene_text::parse(doc->text, doc->display, kMaxDepth, doc->json, error)) return nullptr;
  std::error_code ec;
  doc->file = fs::weakly_canonical(file, ec);
  if (ec) doc->file = file;
  doc->dir = doc->file.parent_path();
  const fs::path root = rootFor(doc->dir);
  return build(std::move(doc), root, name, buildIndex, error);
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
  return build(std::move(doc), root, name, buildIndex, error);
}

}  // namespace bd
