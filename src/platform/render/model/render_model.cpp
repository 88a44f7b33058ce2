// SPDX-License-Identifier: Apache-2.0
#include "platform/render/model/render_model.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/model_renderer.h"

#include <algorithm>

namespace bd {

// Holds the render model's shared state and teaches the scene loader to read it. The catalogue
// lists the built-in names, and shader look-up and the texture and cubemap factories accept only
// those. Materials mirror their main colour and texture in plain fields beside the property maps.
// Registration adds the component types, the factories, the "materials" and "settings" section
// readers, and a hook that sets the skybox when a scene is activated. Shader look-up, the main
// camera and the render settings share one state object, which the engine must make before they
// are used.
std::shared_ptr<Texture2D> Texture2D::fromPixels(std::string name, int w, int h, std::vector<unsigned char> rgba) {
  auto t = std::make_shared<Texture2D>(std::move(name), w, h);
  // The byte count is not compared with w and h here, so the caller must pass pixels that match
  // the size.
  t->rgba = std::move(rgba);
  t->revision = 1;
  return t;
}

// Built on the first call and shared from then on. The reference is mutable, so a name added to a
// list is accepted by later look-ups.
ArtCatalogue& ArtCatalogue::get() {
  static ArtCatalogue c{
      {"white", "checker", "asphalt", "grass", "concrete", "wood", "stars", "kerb", "rock", "sand", "facade",
       "facade_night", "foliage", "lamp", "lamp_night"},
      {"sky_day", "sky_dusk", "sky_night_city", "sky_space"},
      {"Standard", "Unlit", "Track/Galaxy", "Track/City", "Skybox/Cubemap", "UI/MenuBlur"},
  };
  return c;
}

namespace {
// The match is exact, including case: "Standard" is listed, "standard" is not.
bool listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

namespace {
// The render settings of the scene in force and what the look-ups keep between calls.
struct RenderState {
  // Holding the pointers here gives every material that asks for one name the same Shader object.
  std::map<std::string, std::shared_ptr<Shader>> shaders;
  Ref<Camera> mainCamera;
  std::shared_ptr<Material> skybox;
  Color fogColor{0.6f, 0.7f, 0.8f, 1};
  bool fog = true;
  Color ambientLight{0.38f, 0.40f, 0.46f, 1};
};
Installed<RenderState> g_render;  // made by the engine
}  // namespace

EnginePart RenderSettings::enginePart() { return g_render.make(); }

std::shared_ptr<Shader> Shader::find(const std::string& name) {
  auto& cache = g_render->shaders;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  // An unknown name returns null without being cached, so the map holds listed shaders only.
  if (!listed(ArtCatalogue::get().shaders, name)) return nullptr;
  auto s = std::make_shared<Shader>();
  s->name = name;
  cache[name] = s;
  return s;
}

const std::vector<std::string>& Shader::names() { return ArtCatalogue::get().shaders; }

void Material::setShader(const std::string& n) {
  // The name is kept even when the look-up gives null, so a material can hold a shader name with
  // no shader behind it.
  shaderName = n;
  shader = Shader::find(n);
  ++revision;
}

float Material::getFloat(const std::string& property, float fallback) const {
  auto it = m_floats.find(property);
  return it == m_floats.end() ? fallback : it->second;
}

void Material::setColor(const std::string& property, const Color& c) {
  // "_Color" lives in both the field and the map. getColor answers it from the field, so a value
  // written straight to the field is seen too, and the fallback is never used for that name.
  if (property == "_Color") color = c;
  m_colors[property] = c;
  ++revision;
}

Color Material::getColor(const std::string& property, const Color& fallback) const {
  if (property == "_Color") return color;
  auto it = m_colors.find(property);
  return it == m_colors.end() ? fallback : it->second;
}

void Material::setTexture(const std::string& property, std::shared_ptr<TextureAsset> t) {
  // This copy must come before the move on the next line, which leaves t empty.
  if (property == "_MainTex") mainTexture = t;
  m_textures[property] = std::move(t);
  ++revision;
}

std::shared_ptr<TextureAsset> Material::getTexture(const std::string& property) const {
  if (property == "_MainTex") return mainTexture;
  auto it = m_textures.find(property);
  return it == m_textures.end() ? nullptr : it->second;
}

// Shader, shader name and material name stay as they are; only property values and keywords are
// taken over. The revision counts on from this material's own value instead of copying the
// other's, so it still changes.
void Material::copyPropertiesFrom(const Material& other) {
  color = other.color;
  mainTexture = other.mainTexture;
  m_floats = other.m_floats;
  m_colors = other.m_colors;
  m_textures = other.m_textures;
  m_keywords = other.m_keywords;
  ++revision;
}

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& t) {
  t.field("mesh", &MeshRenderer::mesh)
      .field("size", &MeshRenderer::size)
      .field("steps", &MeshRenderer::steps)
      .field("material", &MeshRenderer::material)
      .field("tint", &MeshRenderer::tint)
      .field("castShadows", &MeshRenderer::castShadows);
}

void Camera::describe(TypeBuilder<Camera>& t) {
  t.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::backgroundColor);
}

void Light::describe(TypeBuilder<Light>& t) {
  t.field("color", &Light::color).field("intensity", &Light::intensity).field("shadowStrength", &Light::shadowStrength);
}

Camera* Camera::main() {
  Ref<Camera>& cached = g_render->mainCamera;
  // The cached camera is tested again on every call, because it may have been disabled or lost its
  // tag since it was stored.
  if (Camera* c = cached.get())
    if (c->isActiveAndEnabled() && c->object().compareTag("MainCamera")) return c;
  // Cleared before the search, so nothing stale stays behind when no camera qualifies.
  cached.reset();
  for (Camera* c : findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && c->object().compareTag("MainCamera")) {
      cached = c;
      return c;
    }
  return nullptr;
}

Camera* Camera::current() {
  Camera* best = nullptr;
  // The comparison is strict, so the first camera found wins a tie: depths 0, 2, 2 pick the
  // second. Tags play no part here, and nothing is cached.
  for (Camera* c : findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
  return best;
}

// These accessors return references into the shared state, so assigning through one changes the
// setting for every reader.
std::shared_ptr<Material>& RenderSettings::skybox() { return g_render->skybox; }
Color& RenderSettings::fogColor() { return g_render->fogColor; }
bool& RenderSettings::fog() { return g_render->fog; }
Color& RenderSettings::ambientLight() { return g_render->ambientLight; }

namespace {

bool readTextureName(const Json& j, ReadContext& ctx, std::shared_ptr<TextureAsset>& out) {
  // An explicit null clears the texture and counts as success, unlike an unknown name, which fails
  // and leaves out unchanged.
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) return ctx.fail("expected a texture or cubemap name, got " + jsonTypeName(j));
  const std::string& n = j.get_ref<const std::string&>();
  // Cubemaps are tried first, so a name present in both kinds gives the cubemap.
  if (auto c = Assets<Cubemap>::find(n)) out = c;
  else if (auto t = Assets<Texture2D>::find(n)) out = t;
  else return ctx.fail("unknown texture '" + n + "'");
  return true;
}

// Applies each key as it is met, so a failure can leave m partly filled. The caller therefore
// passes a new material and discards it on failure.
bool readMaterial(Material& m, const Json& desc, ReadContext& ctx) {
  if (!desc.is_object()) return ctx.fail("a material is an object {shader, color, texture, floats, colors, textures, keywords}");
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    PathScope s(ctx, it.key());
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "shader") {
      std::string n;
      if (!Codec<std::string>::read(n, v, ctx)) return false;
      m.setShader(n);
      // An unknown shader only warns and the read goes on, while an unknown texture or key fails
      // it.
      if (!m.shader) log::warn("Material '" + m.name + "' asks for shader '" + n + "', which is not built in");
    } else if (k == "color") {
      Color c;
      if (!Codec<Color>::read(c, v, ctx)) return false;
      // Goes through the same property as "_Color" under "colors"; if a material gives both, the
      // one read later wins.
      m.setColor("_Color", c);
    } else if (k == "texture") {
      std::shared_ptr<TextureAsset> t;
      if (!readTextureName(v, ctx, t)) return false;
      m.setTexture("_MainTex", t);
    } else if (k == "floats" || k == "colors" || k == "textures") {
      if (!v.is_object()) return ctx.fail("\"" + k + "\" maps property names to values");
      for (auto p = v.begin(); p != v.end(); ++p) {
        PathScope s2(ctx, p.key());
        if (k == "floats") {
          float f = 0;
          if (!Codec<float>::read(f, p.value(), ctx)) return false;
          m.setFloat(p.key(), f);
        } else if (k == "colors") {
          Color c;
          if (!Codec<Color>::read(c, p.value(), ctx)) return false;
          m.setColor(p.key(), c);
        } else {
          std::shared_ptr<TextureAsset> t;
          if (!readTextureName(p.value(), ctx, t)) return false;
          m.setTexture(p.key(), t);
        }
      }
    } else if (k == "keywords") {
      std::vector<std::string> kws;
      if (!Codec<std::vector<std::string>>::read(kws, v, ctx)) return false;
      for (auto& kw : kws) m.enableKeyword(kw);
    } else {
      // Refusing unknown keys makes a misspelt one such as "colour" an error instead of a setting
      // silently ignored.
      return ctx.fail("unknown key '" + k + "' of a material");
    }
  }
  return true;
}

}  // namespace

void registerRenderModel() {
  // Makes repeated calls harmless: types, sections and the activation hook are added once.
  if (!Registry::get().firstTime("render model")) return;
  Registry& r = Registry::get();
  r.addEnum<MeshKind>("MeshKind", {{"box", 0}, {"wedge", 1}, {"cylinder", 2}, {"sphere", 3}, {"plane", 4}, {"stairs", 5}, {"none", 6}});
  r.add<MeshRenderer>("MeshRenderer");
  r.add<ModelRenderer>("ModelRenderer");
  r.add<Camera>("Camera");
  r.add<Light>("Light");

  Assets<Texture2D>::setFactory([](const std::string& n) -> std::shared_ptr<Texture2D> {
    // Null for an unlisted name keeps a misspelling from becoming a texture. Listed ones start at
    // 256 by 256, with no pixels supplied here.
    return listed(ArtCatalogue::get().textures, n) ? std::make_shared<Texture2D>(n, 256, 256) : nullptr;
  });
  Assets<Cubemap>::setFactory([](const std::string& n) -> std::shared_ptr<Cubemap> {
    return listed(ArtCatalogue::get().cubemaps, n) ? std::make_shared<Cubemap>(n) : nullptr;
  });

  // Materials are shared by every scene: a material defined again keeps its object and takes the
  // new values, so an edited material stays edited only until its scene file is read again.
  r.addSection("materials", [](const Json& section, ReadContext& ctx) {
    if (!section.is_object()) return ctx.fail("\"materials\" maps names to materials");
    for (auto it = section.begin(); it != section.end(); ++it) {
      PathScope s(ctx, it.key());
      auto m = std::make_shared<Material>(it.key());
      // The definition is read in full before the look-up by name, so a faulty one is reported
      // even when a material of that name is already loaded.
      if (!readMaterial(*m, it.value(), ctx)) return false;
      if (auto existing = Assets<Material>::find(it.key())) continue;  // already loaded: keep edits
      Assets<Material>::add(it.key(), m);
    }
    return true;
  });
  r.addSection("settings", [](const Json& section, ReadContext& ctx) {
    if (auto it = section.find("sky"); it != section.end()) {
      PathScope s(ctx, "sky");
      if (!it->is_string()) return ctx.fail("\"sky\" is the name of a material");
      // The material must already be in the asset store at this point. This only checks the name;
      // the skybox itself changes on activation, so loading a scene does not alter the one in
      // force.
      if (!Assets<Material>::find(it->get<std::string>()))
        return ctx.fail("unknown material '" + it->get<std::string>() + "'");
    }
    return true;
  });
  SceneManager::get().addActivationHook([](Scene& scene) {
    auto it = scene.settings.find("sky");
    // A scene without a "sky" setting leaves the current skybox in place.
    if (it != scene.settings.end() && it->is_string()) RenderSettings::skybox() = Assets<Material>::find(it->get<std::string>());
  });
}

}  // namespace bd
