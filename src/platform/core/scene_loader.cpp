#include "platform/core/scene_loader.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"

#include <fstream>
#include <map>
#include <sstream>

namespace bd {
namespace {

namespace fs = std::filesystem;

// Deeply nested input would exhaust the stack of a recursive reader; it is refused before parsing.
bool nestingWithin(const std::string& text, int limit, int& depthOut) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
      continue;
    }
    if (ch == '"') inString = true;
    else if (ch == '{' || ch == '[') {
      if (++depth > limit) {
        depthOut = depth;
        return false;
      }
    } else if (ch == '}' || ch == ']') --depth;
  }
  return true;
}

std::string lineAndColumn(const std::string& text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool readFile(const fs::path& file, std::string& out, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = file.string() + ": no such file";
    return false;
  }
  const auto size = fs::file_size(file, ec);
  if (ec || size > SceneLoader::kMaxFileBytes) {
    error = file.string() + ": the file is too large or unreadable";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool parseJson(const std::string& text, const std::string& display, Json& out, std::string& error) {
  int depth = 0;
  if (!nestingWithin(text, SceneLoader::kMaxDepth, depth)) {
    error = display + ": nested more than " + std::to_string(SceneLoader::kMaxDepth) + " levels deep";
    return false;
  }
  try {
    out = Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    if (auto p = what.find("parse error"); p != std::string::npos) what = what.substr(p);
    error = display + ": invalid JSON at " + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + what;
    return false;
  }
  return true;
}

class Builder {
 public:
  Builder(Scene& scene, ReadContext& ctx) : m_scene(scene), m_ctx(ctx) {}

  bool loadDocument(const Json& doc, const fs::path& baseDir) {
    if (doc.is_array()) return buildList(doc, nullptr, baseDir);
    if (!doc.is_object()) return m_ctx.fail("a scene file is a JSON object with \"objects\"");
    // Sections first, so that materials defined here can be used by the objects below.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string& key = it.key();
      if (key == "objects" || key == "name") continue;
      PathScope scope(m_ctx, key);
      if (key == "settings") {
        if (!it.value().is_object()) return m_ctx.fail("\"settings\" is an object");
        if (const auto* h = Registry::get().section("settings"))
          if (!(*h)(it.value(), m_ctx)) return false;
        for (auto s = it.value().begin(); s != it.value().end(); ++s) m_scene.settings[s.key()] = s.value();
        continue;
      }
      const auto* handler = Registry::get().section(key);
      if (!handler) return m_ctx.fail("unknown section '" + key + "'");
      if (!(*handler)(it.value(), m_ctx)) return false;
    }
    if (auto it = doc.find("objects"); it != doc.end()) {
      PathScope scope(m_ctx, "objects");
      return buildList(*it, nullptr, baseDir);
    }
    return true;
  }

 private:
  bool buildList(const Json& list, SceneObject* parent, const fs::path& baseDir) {
    if (!list.is_array()) return m_ctx.fail("expected a list of objects, got " + jsonTypeName(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
      PathScope scope(m_ctx, i);
      if (!buildObject(list[i], parent, baseDir)) return false;
    }
    return true;
  }

  SceneObject* makeObject(SceneObject* parent, std::string name) {
    // The scene is not live yet, so creating and hiding objects runs no hooks.
    return parent ? SceneObject::create(std::move(name), &parent->transform())
                  : SceneObject::create(std::move(name), &m_scene);
  }

  static bool isObjectKey(const std::string& k) {
    return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" || k == "rotation" ||
           k == "scale" || k == "behaviours" || k == "children";
  }

  bool applyBasics(SceneObject& o, const Json& desc) {
    if (auto it = desc.find("name"); it != desc.end()) {
      PathScope s(m_ctx, "name");
      std::string n;
      if (!Codec<std::string>::read(n, *it, m_ctx)) return false;
      o.setName(n);
    }
    if (auto it = desc.find("tag"); it != desc.end()) {
      PathScope s(m_ctx, "tag");
      std::string t;
      if (!Codec<std::string>::read(t, *it, m_ctx)) return false;
      o.setTag(t);
    }
    if (auto it = desc.find("layer"); it != desc.end()) {
      PathScope s(m_ctx, "layer");
      int l = 0;
      if (!Codec<int>::read(l, *it, m_ctx)) return false;
      if (l < 0 || l > 31) return m_ctx.fail("layers are 0 to 31");
      o.setLayer(l);
    }
    if (auto it = desc.find("active"); it != desc.end()) {
      PathScope s(m_ctx, "active");
      bool a = true;
      if (!Codec<bool>::read(a, *it, m_ctx)) return false;
      o.setActive(a);
    }
    Vec3 v;
    if (auto it = desc.find("position"); it != desc.end()) {
      PathScope s(m_ctx, "position");
      if (!Codec<Vec3>::read(v, *it, m_ctx)) return false;
      o.transform().setLocalPosition(v);
    }
    if (auto it = desc.find("rotation"); it != desc.end()) {
      PathScope s(m_ctx, "rotation");
      if (!Codec<Vec3>::read(v, *it, m_ctx)) return false;
      o.transform().setLocalEulerAngles(v);
    }
    if (auto it = desc.find("scale"); it != desc.end()) {
      PathScope s(m_ctx, "scale");
      if (!Codec<Vec3>::read(v, *it, m_ctx)) return false;
      o.transform().setLocalScale(v);
    }
    return true;
  }

  bool buildObject(const Json& desc, SceneObject* parent, const fs::path& baseDir) {
    if (!desc.is_object()) return m_ctx.fail("an object is a JSON object, got " + jsonTypeName(desc));
    if (desc.contains("include")) return buildInclude(desc, parent, baseDir);
    for (auto it = desc.begin(); it != desc.end(); ++it)
      if (!isObjectKey(it.key())) {
        PathScope s(m_ctx, it.key());
        return m_ctx.fail("unknown key '" + it.key() + "' of an object");
      }
    SceneObject* o = makeObject(parent, "Object");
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
      if (!buildList(*it, o, baseDir)) return false;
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
      if (!Codec<bool>::read(e, *it, m_ctx)) return false;
      b->setEnabled(e);
    }
    if (auto it = desc.find("fields"); it != desc.end()) {
      PathScope s(m_ctx, "fields");
      if (!readFields(*type, b, *it)) return false;
    }
    return true;
  }

  bool readFields(const TypeInfo& type, Behaviour* b, const Json& fields) {
    if (!fields.is_object()) return m_ctx.fail("\"fields\" is an object");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      PathScope s(m_ctx, it.key());
      const FieldInfo* f = type.findField(it.key());
      if (!f) return m_ctx.fail("unknown field '" + it.key() + "' of " + type.name);
      if (f->type && f->address) {
        if (!f->type->read(f->address(type.fromBehaviour(b)), it.value(), m_ctx)) return false;
      } else if (f->setter) {
        std::string err;
        if (!f->setter(type.fromBehaviour(b), it.value(), err)) return m_ctx.fail(err);
      } else {
        return m_ctx.fail("field '" + it.key() + "' of " + type.name + " cannot be set");
      }
    }
    return true;
  }

  bool buildInclude(const Json& desc, SceneObject* parent, const fs::path& baseDir) {
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      const std::string& k = it.key();
      if (k != "include" && k != "override" && k != "name" && k != "tag" && k != "layer" && k != "active" &&
          k != "position" && k != "rotation" && k != "scale" && k != "children") {
        PathScope s(m_ctx, k);
        return m_ctx.fail("unknown key '" + k + "' of an include");
      }
    }
    std::string rel;
    {
      PathScope s(m_ctx, "include");
      if (!Codec<std::string>::read(rel, desc["include"], m_ctx)) return false;
    }
    std::error_code ec;
    fs::path file = fs::weakly_canonical(baseDir / rel, ec);
    if (ec) file = baseDir / rel;
    for (const fs::path& open : m_includeStack)
      if (open == file) {
        PathScope s(m_ctx, "include");
        return m_ctx.fail("include cycle: '" + rel + "' includes itself");
      }
    const Json* doc = nullptr;
    {
      PathScope s(m_ctx, "include");
      doc = document(file, rel);
      if (!doc) return false;
    }

    // Read the included file in its own name and JSON path.
    ReadContext saved;
    saved.file = m_ctx.file;
    saved.path = m_ctx.path;
    saved.basePath = m_ctx.basePath;
    const std::size_t rootsBefore = parent ? parent->children().size() : m_scene.roots().size();
    m_ctx.file = file.string();
    m_ctx.path.clear();
    m_includeStack.push_back(file);
    const Json* rootDesc = doc;
    bool ok;
    if (doc->is_object() && doc->contains("objects")) {
      if (desc.contains("override") || desc.contains("name") || desc.contains("children"))
        ok = m_ctx.fail("a file with several objects cannot be renamed or overridden when included");
      else {
        PathScope s(m_ctx, "objects");
        ok = buildList((*doc)["objects"], parent, file.parent_path());
      }
      rootDesc = nullptr;
    } else {
      // The root's path must be known before its fields are read ("./" paths).
      m_ctx.basePath.clear();
      ok = buildIncludedRoot(*rootDesc, parent, file.parent_path(), desc);
    }
    m_includeStack.pop_back();
    m_ctx.file = saved.file;
    m_ctx.path = saved.path;
    m_ctx.basePath = saved.basePath;
    if (!ok) return false;
    if (!rootDesc) return true;

    SceneObject* root = parent ? parent->children()[rootsBefore].get() : m_scene.roots()[rootsBefore].get();
    if (!applyBasics(*root, desc)) return false;
    if (auto it = desc.find("override"); it != desc.end()) {
      PathScope s(m_ctx, "override");
      if (!it->is_object()) return m_ctx.fail("\"override\" maps behaviour types to fields");
      for (auto o = it->begin(); o != it->end(); ++o) {
        PathScope s2(m_ctx, o.key());
        const TypeInfo* type = Registry::get().find(o.key());
        if (!type || !type->isBehaviour) return m_ctx.fail("unknown behaviour type '" + o.key() + "'");
        Behaviour* b = root->getBehaviour(*type);
        if (!b) return m_ctx.fail("the included object has no " + o.key());
        const std::string base = m_ctx.basePath;
        m_ctx.basePath = root->path();
        const bool fieldsOk = readFields(*type, b, o.value());
        m_ctx.basePath = base;
        if (!fieldsOk) return false;
      }
    }
    if (auto it = desc.find("children"); it != desc.end()) {
      PathScope s(m_ctx, "children");
      if (!buildList(*it, root, baseDir)) return false;
    }
    return true;
  }

  // The included root object: its name is fixed first (an override may rename it), so that
  // paths relative to it resolve to where it really ends up.
  bool buildIncludedRoot(const Json& rootDesc, SceneObject* parent, const fs::path& dir, const Json& includeDesc) {
    if (!rootDesc.is_object()) return m_ctx.fail("an included file holds one object or {\"objects\": [...]}");
    if (rootDesc.contains("include")) return buildInclude(rootDesc, parent, dir);
    for (auto it = rootDesc.begin(); it != rootDesc.end(); ++it)
      if (!isObjectKey(it.key())) {
        PathScope s(m_ctx, it.key());
        return m_ctx.fail("unknown key '" + it.key() + "' of an object");
      }
    SceneObject* o = makeObject(parent, "Object");
    if (!applyBasics(*o, rootDesc)) return false;
    if (auto n = includeDesc.find("name"); n != includeDesc.end() && n->is_string()) o->setName(n->get<std::string>());
    m_ctx.basePath = o->path();
    if (auto it = rootDesc.find("behaviours"); it != rootDesc.end()) {
      PathScope s(m_ctx, "behaviours");
      if (!it->is_array()) return m_ctx.fail("\"behaviours\" is a list");
      for (std::size_t i = 0; i < it->size(); ++i) {
        PathScope s2(m_ctx, i);
        if (!buildBehaviour(*o, (*it)[i])) return false;
      }
    }
    if (auto it = rootDesc.find("children"); it != rootDesc.end()) {
      PathScope s(m_ctx, "children");
      if (!buildList(*it, o, dir)) return false;
    }
    return true;
  }

  const Json* document(const fs::path& file, const std::string& rel) {
    if (auto it = m_documents.find(file); it != m_documents.end()) return &it->second;
    std::string text, error;
    if (!readFile(file, text, error)) {
      m_ctx.fail("cannot include '" + rel + "': " + error);
      return nullptr;
    }
    Json doc;
    if (!parseJson(text, file.string(), doc, error)) {
      m_ctx.fail("cannot include '" + rel + "': " + error);
      return nullptr;
    }
    return &m_documents.emplace(file, std::move(doc)).first->second;
  }

 public:
  std::vector<fs::path> m_includeStack;

 private:
  Scene& m_scene;
  ReadContext& m_ctx;
  std::map<fs::path, Json> m_documents;
};

std::unique_ptr<Scene> build(const Json& doc, const std::string& display, const fs::path& self, const fs::path& baseDir,
                             const std::string& name, int buildIndex, std::string& error) {
  auto scene = std::make_unique<Scene>(name, buildIndex);
  ReadContext ctx;
  ctx.file = display;
  ctx.deferred = true;
  ctx.scene = scene.get();
  Builder builder(*scene, ctx);
  if (!self.empty()) builder.m_includeStack.push_back(self);
  bool ok = false;
  try {
    ok = builder.loadDocument(doc, baseDir) && ctx.resolveFixups();
  } catch (const std::exception& e) {
    // The readers check every shape; this is the last guard for anything they missed.
    ctx.fail(std::string("unexpected value: ") + e.what());
    ok = false;
  }
  if (!ok) {
    error = ctx.error.empty() ? display + ": the scene could not be built" : ctx.error;
    return nullptr;
  }
  return scene;
}

}  // namespace

std::unique_ptr<Scene> SceneLoader::load(const fs::path& file, const std::string& name, int buildIndex,
                                         std::string& error) {
  std::string text;
  if (!readFile(file, text, error)) return nullptr;
  Json doc;
  if (!parseJson(text, file.string(), doc, error)) return nullptr;
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(file, ec);
  if (ec) canonical = file;
  return build(doc, file.string(), canonical, file.parent_path(), name, buildIndex, error);
}

std::unique_ptr<Scene> SceneLoader::loadText(const std::string& text, const std::string& displayName,
                                             const fs::path& baseDir, const std::string& name, int buildIndex,
                                             std::string& error) {
  Json doc;
  if (!parseJson(text, displayName, doc, error)) return nullptr;
  return build(doc, displayName, {}, baseDir, name, buildIndex, error);
}

}  // namespace bd
