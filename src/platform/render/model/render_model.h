#pragma once
// SPDX-License-Identifier: Apache-2.0
// The render model: what the game edits and the renderer draws. Materials (a shader looked up by
// name, colour, textures, float and colour properties by name, keywords), textures and cubemaps as
// named assets, mesh renderers, cameras, lights and the scene's sky; models read from .glb files
// and their renderers are in model_asset.h and model_renderer.h. Headless runs keep all of this as
// state; the window backend draws it.
#include "platform/core/asset_registry.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/render/mesh_builder.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bd {

class EnginePart;

// A texture or a cubemap, by name. Pixels are made by the renderer from the name.
class TextureAsset {
 public:
  enum class Kind { Texture2D, Cubemap };
  TextureAsset(std::string n, Kind k, int w = 2, int h = 2) : name(std::move(n)), kind(k), width(w), height(h) {}
  virtual ~TextureAsset() = default;
  std::string name;
  Kind kind;
  int width, height;
  // Pixels set by code (a downloaded picture); empty for generated art.
  std::vector<unsigned char> rgba;
  unsigned revision = 0;  // bumped when the pixels change
  // Sampled texel by texel, without smoothing or smaller copies: a palette of flat colours.
  bool nearest = false;
};

class Texture2D : public TextureAsset {
 public:
  static constexpr const char* kAssetKind = "texture";
  explicit Texture2D(std::string n, int w = 2, int h = 2) : TextureAsset(std::move(n), Kind::Texture2D, w, h) {}
  // A texture made from pixels (a downloaded picture); not registered by name.
  static std::shared_ptr<Texture2D> fromPixels(std::string name, int w, int h, std::vector<unsigned char> rgba);
};

class Cubemap : public TextureAsset {
 public:
  static constexpr const char* kAssetKind = "cubemap";
  explicit Cubemap(std::string n) : TextureAsset(std::move(n), Kind::Cubemap) {}
};

// A shader known to the renderer, by name.
class Shader {
 public:
  std::string name;
  // The shader of that name, or null when no such shader is built in.
  static std::shared_ptr<Shader> find(const std::string& name);
  static const std::vector<std::string>& names();
};

class Material {
 public:
  static constexpr const char* kAssetKind = "material";
  explicit Material(std::string n = "Material") : name(std::move(n)) {}

  std::string name;
  std::shared_ptr<Shader> shader;  // null: drawn with the visible fallback
  std::string shaderName;          // as asked for, also when not found
  Color color{1, 1, 1, 1};         // "_Color"
  std::shared_ptr<TextureAsset> mainTexture;

  void setShader(const std::string& shaderName);
  // Each change bumps the revision, so the renderer's cached copy of the material is refreshed.
  void setFloat(const std::string& property, float v) {
    auto [it, added] = m_floats.try_emplace(property, v);
    if (added || it->second != v) ++revision;
    it->second = v;
  }
  float getFloat(const std::string& property, float fallback = 0.0f) const;
  bool hasFloat(const std::string& property) const { return m_floats.count(property) > 0; }
  void setColor(const std::string& property, const Color& c);
  Color getColor(const std::string& property, const Color& fallback = Color(0, 0, 0, 0)) const;
  void setTexture(const std::string& property, std::shared_ptr<TextureAsset> t);
  std::shared_ptr<TextureAsset> getTexture(const std::string& property) const;
  void enableKeyword(const std::string& k) { revision += m_keywords.insert(k).second ? 1u : 0u; }
  void disableKeyword(const std::string& k) { revision += m_keywords.erase(k) > 0 ? 1u : 0u; }
  bool isKeywordEnabled(const std::string& k) const { return m_keywords.count(k) > 0; }
  // Takes every property of `other` (colour, textures, floats, colours, keywords); the shader stays.
  void copyPropertiesFrom(const Material& other);

  const std::map<std::string, float>& floats() const { return m_floats; }
  const std::map<std::string, Color>& colors() const { return m_colors; }
  const std::map<std::string, std::shared_ptr<TextureAsset>>& textures() const { return m_textures; }
  const std::set<std::string>& keywords() const { return m_keywords; }
  unsigned revision = 0;  // bumped on every change, so a renderer can cache

 private:
  std::map<std::string, float> m_floats;
  std::map<std::string, Color> m_colors;
  std::map<std::string, std::shared_ptr<TextureAsset>> m_textures;
  std::set<std::string> m_keywords;
};

// Names of the generated art the renderer can make; the model accepts only these.
struct ArtCatalogue {
  std::vector<std::string> textures;
  std::vector<std::string> cubemaps;
  std::vector<std::string> shaders;
  static ArtCatalogue& get();
};

enum class MeshKind { Box, Wedge, Cylinder, Sphere, Plane, Stairs, None };

// Draws a generated mesh at its object's transform.
class MeshRenderer : public Behaviour {
 public:
  MeshKind mesh = MeshKind::Box;
  Vec3 size{1, 1, 1};  // metres: width (x), height (y), length (z)
  int steps = 8;       // stairs only
  std::shared_ptr<Material> material;
  Color tint{1, 1, 1, 1};  // multiplies the material's colour
  bool castShadows = true;
  // A mesh made by code (a road stretch, merged scenery), drawn in place of `mesh` when set. Set by
  // code only, never read from a scene file; shared, so the renderer uploads it once.
  std::shared_ptr<const MeshData> generated;
  static void describe(TypeBuilder<MeshRenderer>& t);
};

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.0f;  // degrees, vertical
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;  // metres; fog ends here
  int depth = 0;                 // the enabled camera of highest depth renders
  Color backgroundColor{0.2f, 0.3f, 0.45f, 1.0f};

  // The enabled camera tagged "MainCamera" in the loaded scenes.
  static Camera* main();
  // The camera that renders this frame: the enabled, active camera of highest depth.
  static Camera* current();
  static void describe(TypeBuilder<Camera>& t);
};

class Light : public Behaviour {
 public:
  Color color{1, 0.97f, 0.9f, 1};
  float intensity = 1.0f;
  float shadowStrength = 0.6f;
  static void describe(TypeBuilder<Light>& t);
};

// The scene's sky and fog; set from the scene file's "settings" when a scene becomes active.
class RenderSettings {
 public:
  // The settings, the shader list and the main camera's look-up, made by the engine.
  static EnginePart enginePart();
  static std::shared_ptr<Material>& skybox();
  static Color& fogColor();
  static bool& fog();
  // The light that reaches every surface from all sides (the shaded side of things): bright by day,
  // dark at night.
  static Color& ambientLight();
};

// Registers the render model's types, the "materials" section of scene files and the sky setting.
void registerRenderModel();

}  // namespace bd
