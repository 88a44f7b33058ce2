#pragma once
// SPDX-License-Identifier: Apache-2.0
// The GL renderer: resources uploaded once (meshes, textures, cubemaps) and a list of draws handed
// in every frame between beginFrame and endFrame. The 3-D view and the UI share the game view, the
// 1280x720 reference layout fitted into the window with bars (see letterbox.h). UI coordinates are
// reference units, top-left origin, y down. Needs the GL 3.3 core context of a Window.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/font_cache.h"
#include "platform/render/image.h"
#include "platform/render/letterbox.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/ui_geometry.h"

namespace bd {

struct FrameSetup {
  glm::vec3 cameraPosition{0, 0, 0};
  glm::quat cameraRotation{1, 0, 0, 0};  // identity looks along +z
  float fieldOfView = 60;                // vertical, degrees
  float nearClip = 0.3f;                 // metres
  float farClip = 1000;                  // metres; fog ends here
  glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1};
  glm::vec3 lightDirection{0.35f, -0.8f, 0.45f};  // the way the light travels (normalised here)
  glm::vec3 lightColor{1.0f, 0.96f, 0.9f};
  glm::vec3 ambientColor{0.38f, 0.40f, 0.46f};
  bool shadows = true;
  float shadowDistance = 60;  // metres in front of the camera that get shadows
  bool fog = true;
  glm::vec4 fogColor{0.6f, 0.7f, 0.8f, 1};
  float fogStart = -1;  // metres; negative starts the fog at 40 % of the far clip distance
  float time = 0;       // seconds, for the animated looks (stars twinkle)
};

struct DrawFlags {
  bool castShadows = true;
};

struct UiImage {
  ScreenRect rect;
  glm::vec4 color{1, 1, 1, 1};
  TextureId texture;               // none draws plain colour
  ScreenRect uv{0, 0, 1, 1};           // part of the texture shown; (0, 0) is its bottom-left
  Fill fill;
  float rotation = 0;              // degrees, clockwise on screen, about the pivot
  glm::vec2 pivot{0.5f, 0.5f};     // in the rect's unit square, top-left origin
};

struct TextureOptions {
  bool repeat = true;
  bool mipmaps = true;
  bool nearest = false;
};

enum class AntiAliasing : std::uint8_t {
  None = 0,
  Filter = 1,       // a screen-space pass that softens stair-stepped edges (cheap on any GL)
  Multisample = 2,  // four samples a pixel where the GL offers them (a GPU); else the filter
};

// What the 3-D view costs to draw; the UI is drawn at the window's own resolution whatever the
// scale. Software GL (llvmpipe) rasterises on the CPU, where the low level and a smaller scale keep
// the frame rate; a GPU draws the full look with multisampling.
struct RenderQuality {
  bool high = true;    // soft shadow edges (four taps of a 2048 map); low: one tap of a 1024 map
  float scale = 1.0f;  // 0.5..1 of the game view's pixels the 3-D view is drawn with
  AntiAliasing antiAliasing = AntiAliasing::None;
  bool operator==(const RenderQuality&) const = default;
};

struct RendererOptions {
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  int shadowMapSize = 2048;  // texels a side
};

// Copies of one mesh with equal material parameters are drawn in one call (instanced), so a draw
// call of the main or the shadow pass may show many meshes.
struct RenderStats {
  int drawCalls = 0;        // every draw issued last frame
  int shadowDrawCalls = 0;  // of which in the shadow pass
  int meshDrawCalls = 0;    // of which in the main pass, for meshes
  int meshesDrawn = 0;      // meshes shown by the main pass's draw calls
  int shadowsDrawn = 0;     // meshes drawn into the shadow map
  int skyDrawCalls = 0;
  int uiDrawCalls = 0;
  int culled = 0;           // meshes outside the view
  long triangles = 0;
};

// What the renderer holds in the GL driver (on software GL, in the process's own memory), in bytes.
struct RenderMemory {
  long textureBytes = 0;  // surface textures, pictures and skies, with their mipmaps
  long textBytes = 0;     // the UI page and texts drawn into textures of their own
  long meshBytes = 0;     // vertices and indices
  long targetBytes = 0;   // the frame, its depth, the blur's copy, the scaled 3-D view and the shadow map
};

// Destroy the renderer while its window's GL context is still current.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds shaders and frame buffers for a drawable of width x height pixels. False (with a log
  // line) when the GL context is missing or a shader does not build.
  bool init(int width, int height, const RendererOptions& options = {});
  bool ready() const;
  void resize(int width, int height);
  Letterbox letterbox() const;

  // The GL driver draws on the CPU (llvmpipe, softpipe, swrast).
  bool softwareGl() const;
  // Samples a pixel the GL offers for multisampling (0 or 1: none).
  int multisamples() const;
  // The quality a player starts with on this GL: the full look with multisampling on a GPU, the
  // low level at 60 % without anti-aliasing on software GL.
  RenderQuality automaticQuality() const;
  // Takes effect from the next frame; the scale is kept within 0.5..1, and multisampling where
  // the GL has none is the filter.
  void setQuality(const RenderQuality& quality);
  const RenderQuality& quality() const;

  MeshId uploadMesh(const MeshData& mesh);
  void releaseMesh(MeshId mesh);
  // Rows of `rgba` run from the top of the picture; uv (0, 0) samples its bottom-left corner.
  TextureId uploadTexture(int width, int height, const std::uint8_t* rgba, const TextureOptions& options = {});
  TextureId uploadTexture(const Picture& image, const TextureOptions& options = {});
  // Faces +x, -x, +y, -y, +z, -z, each size x size RGBA rows as the GPU's cubemap rules lay them.
  CubemapId uploadCubemap(int size, const std::array<const std::uint8_t*, 6>& faces);
  CubemapId uploadCubemap(const CubemapPicture& cubemap);
  void releaseTexture(TextureId texture);

  bool hasShader(std::string_view name) const;
  std::vector<std::string> shaderNames() const;

  void beginFrame(const FrameSetup& setup);
  void drawMesh(MeshId mesh, const glm::mat4& model, const MaterialParams& material, DrawFlags flags = {});
  // A backdrop behind every mesh, normally the "Skybox/Cubemap" look with its "_Tex" cubemap.
  void drawSky(const MaterialParams& material);
  void drawUiRect(const UiImage& image);
  void drawUiRect(const ScreenRect& rect, const glm::vec4& color, TextureId texture = {}, const Fill& fill = {});
  // fontSize in reference units. Text wraps at the rect's width and is placed in it by `align`.
  void drawUiText(std::string_view text, const ScreenRect& rect, float fontSize, const glm::vec4& color,
                  TextAlign align = TextAlign::MiddleCenter, bool bold = false);
  // Blurs what has been drawn behind the rect so far ("UI/MenuBlur"), tinted by colour.
  void drawUiBlur(const ScreenRect& rect, float distortion, const glm::vec4& color);
  // Size in reference units of one line of text at fontSize.
  glm::vec2 measureText(std::string_view text, float fontSize, bool bold = false);
  // Draws the frame's list and shows it in the window's frame buffer (swap the window after).
  void endFrame();

  const RenderStats& stats() const;
  RenderMemory memory() const;
  // The last frame, top row first, opaque.
  Picture readPixels() const;
  bool saveScreenshot(const std::filesystem::path& path) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace bd
