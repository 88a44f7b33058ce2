#pragma once
// SPDX-License-Identifier: Apache-2.0
// The renderer's GL state, shared by its source files (renderer.cpp: resources and read-back,
// renderer_scene.cpp: the 3-D passes, renderer_ui.cpp: the UI pass). Internal.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_program.h"
#include "platform/render/renderer.h"
#include "platform/render/shader_library.h"
#include "platform/render/shelf_packer.h"

namespace bd {

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  glm::vec3 centre{0};  // bounding sphere in mesh space
  float radius = 0;
  long bytes = 0;
  bool live = false;
};

struct GpuTexture {
  GLuint id = 0;
  GLenum target = GL_TEXTURE_2D;
  bool live = false;
  long bytes = 0;
};

struct CompiledShader {
  const ShaderSource* source = nullptr;
  std::unique_ptr<GlProgram> program;
  std::vector<GLint> propertyLocations;  // one per source->properties
  std::vector<GLint> keywordLocations;   // one per source->keywords
  std::uint64_t frameStamp = 0;          // frame whose shared uniforms are set
};

struct MeshDraw {
  MeshId mesh;
  glm::mat4 model{1};
  MaterialParams material;
  DrawFlags flags;
  int shader = -1;
  float distance = 0;  // metres from the camera, for blending order
};

// One mesh's place in the instance buffer: its model matrix and the matrix that turns its normals.
struct InstanceData {
  glm::mat4 model{1};
  glm::mat3 normal{1};
};
static_assert(sizeof(InstanceData) == sizeof(float) * 25, "the instance attributes read packed floats");
// Vertex attribute locations of InstanceData: 3-6 the model matrix's columns, 7-9 the normal matrix's.
constexpr GLuint kInstanceModelAttribute = 3;
constexpr GLuint kInstanceNormalAttribute = 7;

// Draws of one mesh that look alike, drawn in one instanced call: `draw` is the first of them (its
// shader and material stand for all), their matrices are `count` entries of the instance buffer
// from `firstInstance`.
struct DrawBatch {
  const MeshDraw* draw = nullptr;
  int firstInstance = 0;
  int count = 0;
};

// How draws are gathered into batches. Anywhere: each joins the first batch of its mesh and look,
// wherever it stands in the list (opaque meshes, whose order only speeds up the depth test).
// Neighbours: only a run of consecutive alike draws shares a batch (blended meshes, which must keep
// their far-to-near order). MeshOnly: the look does not matter (the shadow pass draws depth alone).
enum class Batching { Anywhere, Neighbours, MeshOnly };

struct UiVertex {
  glm::vec2 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

struct UiBatch {
  GLuint texture = 0;
  GLint first = 0;
  GLsizei count = 0;
  bool blur = false;
  float distortion = 0;
  glm::vec4 blurColor{1};
};

using TextKey = std::tuple<std::string, int, bool, int, int>;  // text, px, bold, wrap px, align
struct TextEntry {
  TextureId texture;  // none when the text lies in the UI page
  ScreenRect uv;      // its place in the texture (the page, or the whole of its own)
  int width = 0, height = 0;
  std::uint64_t lastFrame = 0;
};

struct Renderer::Impl {
  bool ready = false;
  RendererOptions options;
  int width = 0, height = 0;
  Letterbox box;

  std::vector<GpuMesh> meshes;      // index = id - 1
  std::vector<GpuTexture> textures;  // index = id - 1
  std::vector<CompiledShader> shaders;
  std::unordered_map<std::string, int> shaderIndex;
  int fallbackIndex = -1;
  int blurIndex = -1;
  std::set<std::string> warnedShaders;
  GlProgram shadowProgram, uiProgram;

  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint grabFbo = 0, grabColor = 0;
  int grabWidth = 0, grabHeight = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;  // texels a side of the shadow map now (the quality's)
  // The 3-D view's own target, when it is drawn at another size or multisampled or filtered
  // (renderer_quality.cpp); without one the 3-D view is drawn straight into the scene's frame.
  RenderQuality quality;
  bool software = false;
  int maxSamples = 0;
  GLuint viewFbo = 0, viewColor = 0, viewDepth = 0;  // colour: a texture, or a renderbuffer when multisampled
  GLuint resolveFbo = 0, resolveColor = 0;           // the multisampled view resolved, for the filter or a scale
  int viewWidth = 0, viewHeight = 0;
  int viewSamples = 0;
  GlProgram filterProgram;
  GLuint emptyVao = 0, uiVao = 0, uiVbo = 0;
  GLuint instanceVbo = 0;
  std::vector<InstanceData> instances;  // this pass's, uploaded to instanceVbo
  TextureId white, black, greyCube;

  FrameSetup frame;
  bool inFrame = false;
  std::uint64_t frameNumber = 0;
  std::vector<MeshDraw> draws;
  std::vector<DrawBatch> blendedQueue;
  std::optional<MaterialParams> sky;
  std::vector<UiVertex> uiVertices;
  std::vector<UiBatch> uiBatches;
  std::unique_ptr<FontCache> fonts;
  std::map<TextKey, TextEntry> texts;
  // Texts share one alpha-only page, with a white corner for plain rects, so a screen of texts and
  // panels draws in a few calls. Space is not freed text by text: a full page starts afresh at the
  // next frame (texts already queued in this one still read it).
  GLuint uiPage = 0;
  ShelfPacker uiPagePacker{kUiPageSize};
  ScreenRect uiWhite;  // uv of the white corner
  bool uiPageFull = false;
  static constexpr int kUiPageSize = 1024;
  RenderStats stats;
  RenderStats building;

  int resolveShader(const std::string& name);
  bool createTargets();
  void destroyTargets();
  bool createShadowMap(int size);
  void destroyShadowMap();
  // The scaled, multisampled or filtered 3-D view (renderer_quality.cpp).
  bool createViewTargets();
  void destroyViewTargets();
  // Brings the drawn 3-D view into the scene's frame at the game view's place.
  void presentView();
  long viewBytes() const;
  const GpuMesh* mesh(MeshId id) const;
  GLuint texture(TextureId id, GLenum target) const;
  void applyMaterial(CompiledShader& shader, const MaterialParams& material);
  void setFrameUniforms(CompiledShader& shader, const glm::mat4& viewProj, const glm::mat4& lightViewProj,
                        bool shadowsOn);
  // Gathers the draws, in order, into batches and appends their matrices to `instances`.
  std::vector<DrawBatch> batch(const std::vector<const MeshDraw*>& draws, Batching how);
  void uploadInstances();
  // Points the mesh's instance attributes at the batch's matrices and draws them.
  void drawInstances(const GpuMesh& mesh, const DrawBatch& batch);
  // Draws a batch with its shader already in use and the frame's uniforms set.
  void drawBatch(CompiledShader& shader, const DrawBatch& batch);
  glm::mat4 lightMatrix(const std::array<glm::vec4, 6>& cameraPlanes) const;
  void renderShadows(const glm::mat4& lightViewProj);
  void renderMeshes(const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadowsOn,
                    const std::array<glm::vec4, 6>& planes);
  void renderBlended(const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadowsOn);
  void renderSky(const glm::mat4& view, const glm::mat4& projection);
  void renderUi();
  void addUiTriangles(const std::vector<glm::vec2>& unit, const UiImage& image, GLuint texture);
  void pruneTexts();
  bool createUiPage();
  void restartUiPage();
  // The text's alpha in the UI page, with a clear texel round it; false when the page has no room.
  bool putInUiPage(const Picture& text, ScreenRect& uv);
  void viewport() const;
  void countDraw(long triangles) {
    ++building.drawCalls;
    building.triangles += triangles;
  }
};

}  // namespace bd
