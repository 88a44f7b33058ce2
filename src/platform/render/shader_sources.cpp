// SPDX-License-Identifier: Apache-2.0
// GLSL of the mesh looks. Lighting is one directional light with a shadow map, an ambient term and
// linear fog that ends at the camera's far clip distance.
#include "platform/render/shader_library.h"

namespace bd {
namespace {

// Holds the GLSL text of the drawing passes and the table that ties the mesh, sky and blur looks
// to their names, properties and defaults. A mesh fragment shader is put together from
// kFragmentPrelude, which brings the version line, the inputs and the light and fog helpers,
// followed by a body with main, so a body must not declare those again. A property name in the
// table has to equal the uniform name in the GLSL, because material values reach the shader by
// name. The shadow, UI and edge filter sources stay outside the table and leave through their own
// accessors.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Each instance's place in the world and the matrix that turns its normals (many copies of a
// mesh with one material are drawn in one call).
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadowPos;
void main() {
  vec4 world = aModel * vec4(aPos, 1.0);
  vWorldPos = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vShadowPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// shadowFactor gives 1 for lit, also outside the shadow map. Its depth bias grows as the surface
// turns from the light, from 0.0008 face on to 0.0028 edge on, against false self-shadowing. lit
// uses uLightDir without normalising, so it must arrive with unit length; surfaces facing away get
// ambient light only and skip the shadow lookup. Gloss sets both the strength and the tightness of
// the highlight: 0.2 gives exponent 32. fogged mixes linearly: with start 100 and end 300, a point
// 200 m away is half fog. The 0.001 floor prevents a division by zero when both distances are
// equal.
const char* kFragmentPrelude = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadowPos;
out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;   // direction the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2DShadow uShadowMap;
uniform int uShadowOn;
uniform float uShadowTexel;
uniform int uShadowTaps;  // 4: soft edges; 1: the low quality level's one tap
uniform vec3 uFogColor;
uniform float uFogStart;  // metres from the camera
uniform float uFogEnd;    // the far clip distance
uniform int uFogOn;
uniform float uTime;      // seconds

float shadowFactor(vec3 n) {
  if (uShadowOn == 0) return 1.0;
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - max(dot(n, -uLightDir), 0.0);
  float ref = p.z - (0.0008 + 0.002 * slope);
  if (uShadowTaps == 1) return texture(uShadowMap, vec3(p.xy, ref));
  float s = 0.0;
  for (int x = -1; x <= 1; x += 2)
    for (int y = -1; y <= 1; y += 2)
      s += texture(uShadowMap, vec3(p.xy + vec2(x, y) * 0.75 * uShadowTexel, ref));
  return s * 0.25;
}

vec3 lit(vec3 albedo, vec3 n, float gloss) {
  float ndl = max(dot(n, -uLightDir), 0.0);
  float sh = ndl > 0.0 ? shadowFactor(n) : 1.0;
  vec3 v = normalize(uCameraPos - vWorldPos);
  vec3 h = normalize(v - uLightDir);
  float specular = ndl > 0.0 ? pow(max(dot(n, h), 0.0), 8.0 + gloss * 120.0) * gloss : 0.0;
  return albedo * (uAmbient + uLightColor * ndl * sh) + uLightColor * specular * sh;
}

vec3 fogged(vec3 c) {
  if (uFogOn == 0) return c;
  float d = distance(vWorldPos, uCameraPos);
  float f = clamp((d - uFogStart) / max(uFogEnd - uFogStart, 0.001), 0.0, 1.0);
  return mix(c, uFogColor, f);
}

float hash21(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float valueNoise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash21(i), hash21(i + vec2(1, 0)), f.x),
             mix(hash21(i + vec2(0, 1)), hash21(i + vec2(1, 1)), f.x), f.y);
}
)";

// _MainTex_ST scales by xy and then shifts by zw: u = 0.5 with scale 2 and offset 0.25 samples at
// 1.25. The normal is normalised again because interpolation between vertices shortens it.
// Emission is added after lighting, so shadows don't dim it, but before fog, so a glowing object
// still fades with distance. Alpha is texture times colour and is untouched by light or fog.
const char* kStandardBody = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform int KW_EMISSION;
void main() {
  vec4 albedo = texture(_MainTex, vUv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
  vec3 n = normalize(vNormal);
  vec3 c = lit(albedo.rgb, n, _Glossiness);
  if (KW_EMISSION == 1) c += _EmissionColor.rgb;
  fragColor = vec4(fogged(c), albedo.a);
}
)";

// Never calls lit, so light, ambient and shadows have no effect here; fog still applies, which
// keeps unlit objects in line with their surroundings at a distance.
const char* kUnlitBody = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform vec4 _EmissionColor;
uniform int KW_EMISSION;
void main() {
  vec4 c = texture(_MainTex, vUv * _MainTex_ST.xy + _MainTex_ST.zw) * _Color;
  if (KW_EMISSION == 1) c.rgb += _EmissionColor.rgb;
  fragColor = vec4(fogged(c.rgb), c.a);
}
)";

// Dark blue (_BaseColor tinted by _Color), starry, with glowing lines along the edges and across
// the track every 1/_Tiling of its length. u runs across the track, v along it.
const char* kGalaxyBody = R"(
uniform vec4 _Color;
uniform vec4 _BaseColor;
uniform vec4 _LineColor;
uniform float _LineWidth;
uniform float _Tiling;
uniform float _StarDensity;
uniform float _Glow;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
void main() {
  vec2 uv = vUv * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize(vNormal);
  vec3 base = _BaseColor.rgb * _Color.rgb * texture(_MainTex, uv).rgb;
  vec2 g = vec2(uv.x * 24.0, uv.y * _Tiling * 24.0);
  vec2 cell = floor(g);
  float h = hash21(cell);
  float star = 0.0;
  if (h > 1.0 - _StarDensity * 0.15) {
    vec2 offset = vec2(hash21(cell + 1.7), hash21(cell + 3.1)) - 0.5;
    float r = length(fract(g) - 0.5 - offset * 0.5);
    star = smoothstep(0.15, 0.0, r) * (0.65 + 0.35 * sin(uTime * 3.0 + h * 60.0));
  }
  float fx = fwidth(uv.x) + 1e-5, fy = fwidth(uv.y * _Tiling) + 1e-5;
  float edge = min(uv.x, 1.0 - uv.x);
  float along = fract(uv.y * _Tiling);
  float across = min(along, 1.0 - along);
  float line = max(1.0 - smoothstep(_LineWidth, _LineWidth + fx, edge),
                   1.0 - smoothstep(_LineWidth * 0.5, _LineWidth * 0.5 + fy, across));
  vec3 c = lit(base, n, 0.5) + vec3(star) + _LineColor.rgb * line * _Glow;
  fragColor = vec4(fogged(c), 1.0);
}
)";

// Asphalt grey (_BaseColor tinted by _Color) with solid white edge lines and a dashed centre
// line, _Tiling dashes per v unit.
const char* kCityBody = R"(
uniform vec4 _Color;
uniform vec4 _BaseColor;
uniform vec4 _LineColor;
uniform vec4 _CenterColor;
uniform float _LineWidth;
uniform float _Tiling;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
void main() {
  vec2 uv = vUv * _MainTex_ST.xy + _MainTex_ST.zw;
  vec3 n = normalize(vNormal);
  float grain = valueNoise(vWorldPos.xz * 4.0) * 0.6 + valueNoise(vWorldPos.xz * 17.0) * 0.4;
  vec3 base = _BaseColor.rgb * _Color.rgb * texture(_MainTex, uv).rgb * (0.85 + 0.3 * grain);
  float fx = fwidth(uv.x) + 1e-5;
  float hw = _LineWidth * 0.5;
  float edge = min(abs(uv.x - 0.05 - hw), abs(uv.x - 0.95 + hw));
  float edgeLine = 1.0 - smoothstep(hw, hw + fx, edge);
  float dash = step(fract(uv.y * _Tiling), 0.5);
  float centre = (1.0 - smoothstep(hw, hw + fx, abs(uv.x - 0.5))) * dash;
  base = mix(base, _LineColor.rgb, edgeLine);
  base = mix(base, _CenterColor.rgb, centre);
  vec3 c = lit(base, n, 0.15);
  fragColor = vec4(fogged(c), 1.0);
}
)";

// Needs no vertex buffer: vertex ids 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the whole screen. With z equal to w the depth is exactly 1, the far plane,
// so over a depth buffer cleared to 1 the depth test must accept equal values or the sky
// disappears. The matrix leaves out the camera's position, so the sky doesn't shift as the camera
// moves.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;  // inverse of projection x view without the camera's position
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 1.0, 1.0);
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = w.xyz / w.w;
}
)";

// Turns the lookup direction and not the sky itself: at 90 degrees, looking along +x samples the
// cubemap at +z. The y part is left alone, so the horizon stays level.
const char* kSkyFragment = R"(#version 330 core
in vec3 vDir;
out vec4 fragColor;
uniform samplerCube _Tex;
uniform float _Rotation;  // degrees about the world's up axis
uniform vec4 _Tint;
uniform float _Exposure;
void main() {
  vec3 d = normalize(vDir);
  float a = radians(_Rotation);
  float s = sin(a), c = cos(a);
  vec3 r = vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
  fragColor = vec4(texture(_Tex, r).rgb * _Tint.rgb * _Exposure, 1.0);
}
)";

// Reads the frame drawn so far (a copy of it) and blurs it; _Distortion widens the blur.
const char* kBlurFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uGrab;
uniform vec2 uFrameTexel;   // 1 / frame size in pixels
uniform float uScale;       // window pixels per reference unit
uniform float _Distortion;
uniform vec4 _Color;
void main() {
  vec2 uv = gl_FragCoord.xy * uFrameTexel;
  float stepPx = max(_Distortion, 0.0) * 2.5 * uScale;
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int i = -2; i <= 2; ++i) {
    for (int j = -2; j <= 2; ++j) {
      float w = exp(-float(i * i + j * j) / 4.5);
      sum += texture(uGrab, uv + vec2(i, j) * stepPx * uFrameTexel).rgb * w;
      total += w;
    }
  }
  fragColor = vec4(sum / total * _Color.rgb * vColor.rgb, _Color.a * vColor.a);
}
)";

// Uses none of the prelude's helpers, so the magenta is equally strong in shadow, in fog and at
// any distance.
const char* kFallbackBody = R"(
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
)";

// Must place vertices just as kMeshVertex does, or shadows come away from their objects. The
// attribute locations are shared too: a mat4 takes four of them, 3 to 6, which is why the normal
// matrix in kMeshVertex starts at 7.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 aModel;  // per instance
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";

// Has no colour output; depth is written without any fragment code, and depth is what the shadow
// lookup compares against.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// Flips y, since the layout counts down from the top and clip space counts up: with a 1280 x 720
// reference, (0,0) becomes (-1,1) and (640,180) becomes (0,0.5). The blur look is paired with this
// vertex shader as well, so renaming vColor or changing the attribute layout affects both.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;    // reference units, top-left origin
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uReference;              // 1280 x 720
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos.x / uReference.x * 2.0 - 1.0, 1.0 - aPos.y / uReference.y * 2.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// The texture multiplies the vertex colour, alpha included, so a plain coloured rectangle needs a
// white texture bound.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// The edge filter: a full-screen triangle over the game view, reading the drawn 3-D view. Where
// the brightness of a pixel's corners says an edge runs through it, it is blended along that edge
// (two or four taps on the edge's line), kept only when the blend stays within the corners'
// brightness, so flat areas and fine detail stay sharp.
const char* kFilterVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Returns early when the corner contrast is low: the limit is an eighth of the brightest sample
// but at least 0.05, so 0.1 at brightness 0.8 and 0.05 at 0.2. dir runs along the edge, across the
// brightness gradient. With both upper samples 1 and both lower ones 0 it starts as (-2,0), reduce
// is 0.0625, and the quotient -32 is clamped to -8 texels. The wide blend b then reaches 4 texels
// each way; if its brightness leaves the lo to hi range it has picked up something beyond the
// edge, and the narrow blend a is used.
const char* kFilterFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;  // one texel of the source
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec3 m = texture(uSource, vUv).rgb;
  float lNW = luma(texture(uSource, vUv + vec2(-1.0, -1.0) * uTexel).rgb);
  float lNE = luma(texture(uSource, vUv + vec2(1.0, -1.0) * uTexel).rgb);
  float lSW = luma(texture(uSource, vUv + vec2(-1.0, 1.0) * uTexel).rgb);
  float lSE = luma(texture(uSource, vUv + vec2(1.0, 1.0) * uTexel).rgb);
  float lM = luma(m);
  float lo = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
  float hi = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
  if (hi - lo < max(0.05, hi * 0.125)) { fragColor = vec4(m, 1.0); return; }
  vec2 dir = vec2(-((lNW + lNE) - (lSW + lSE)), (lNW + lSW) - (lNE + lSE));
  float reduce = max((lNW + lNE + lSW + lSE) * 0.03125, 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uSource, vUv - dir / 6.0).rgb + texture(uSource, vUv + dir / 6.0).rgb);
  vec3 b = 0.5 * a + 0.25 * (texture(uSource, vUv - dir * 0.5).rgb + texture(uSource, vUv + dir * 0.5).rgb);
  float lB = luma(b);
  fragColor = vec4((lB < lo || lB > hi) ? a : b, 1.0);
}
)";

ShaderProperty f(const char* n, float v) { return {n, PropertyKind::Float, glm::vec4(v, 0, 0, 0)}; }
ShaderProperty c(const char* n, glm::vec4 v) { return {n, PropertyKind::Color, v}; }
// White is the neutral default: multiplied in, it leaves _Color unchanged when a material has no
// texture.
ShaderProperty t(const char* n, bool white = true) {
  return {n, PropertyKind::Texture, glm::vec4(white ? 1.0f : 0.0f)};
}
ShaderProperty cube(const char* n) { return {n, PropertyKind::Cubemap, glm::vec4(1)}; }

// kTiling is scale 1 and offset 0, which passes the mesh's uv through unchanged.
const glm::vec4 kWhite(1), kTiling(1, 1, 0, 0);

}  // namespace

// Built on the first call and kept until the program ends, so references to entries stay valid.
// Names are compared as text elsewhere, for example by the blur check in ui_collect.cpp, so
// renaming an entry means changing its users too.
const std::vector<ShaderSource>& namedShaders() {
  // The std::string around the prelude is needed because two C strings can't be joined with +. At
  // the defaults, the City edge lines cover u from 0.05 to 0.08 and from 0.92 to 0.95, and its
  // centre dashes fill the first half of each eighth of v. In Galaxy, a star density of 0.5 lights
  // cells whose hash is above 0.925, roughly 7 in 100.
  static const std::vector<ShaderSource> shaders{
      {"Standard", kMeshVertex, std::string(kFragmentPrelude) + kStandardBody,
       {c("_Color", kWhite), t("_MainTex"), c("_MainTex_ST", kTiling), f("_Glossiness", 0.2f),
        c("_EmissionColor", glm::vec4(0, 0, 0, 1))},
       {"_EMISSION"}},
      {"Unlit", kMeshVertex, std::string(kFragmentPrelude) + kUnlitBody,
       {c("_Color", kWhite), t("_MainTex"), c("_MainTex_ST", kTiling),
        c("_EmissionColor", glm::vec4(0, 0, 0, 1))},
       {"_EMISSION"}},
      {"Track/Galaxy", kMeshVertex, std::string(kFragmentPrelude) + kGalaxyBody,
       {c("_Color", kWhite), c("_BaseColor", {0.03f, 0.05f, 0.20f, 1}), c("_LineColor", {0.30f, 0.80f, 1.00f, 1}),
        f("_LineWidth", 0.03f), f("_Tiling", 8), f("_StarDensity", 0.5f), f("_Glow", 1.4f),
        t("_MainTex"), c("_MainTex_ST", kTiling)},
       {}},
      {"Track/City", kMeshVertex, std::string(kFragmentPrelude) + kCityBody,
       {c("_Color", kWhite), c("_BaseColor", {0.33f, 0.33f, 0.35f, 1}), c("_LineColor", {0.95f, 0.95f, 0.92f, 1}),
        c("_CenterColor", {0.95f, 0.80f, 0.20f, 1}), f("_LineWidth", 0.03f), f("_Tiling", 8),
        t("_MainTex"), c("_MainTex_ST", kTiling)},
       {}},
      {"Skybox/Cubemap", kSkyVertex, kSkyFragment,
       {cube("_Tex"), f("_Rotation", 0), c("_Tint", kWhite), f("_Exposure", 1)},
       {},
       true},
      {"UI/MenuBlur", kUiVertex, kBlurFragment, {f("_Distortion", 1.25f), c("_Color", kWhite)}, {}},
  };
  return shaders;
}

// Keeps the mesh vertex shader, so it takes the same vertex and instance data as the looks it
// stands in for. It lists no properties or keywords, as its body reads none.
const ShaderSource& fallbackShader() {
  static const ShaderSource s{"(fallback)", kMeshVertex, std::string(kFragmentPrelude) + kFallbackBody, {}, {}};
  return s;
}

// The sources are private to this file, so these accessors are the way to reach them. They return
// string literals, which last for the whole run and must not be freed.
const char* shadowVertexSource() { return kShadowVertex; }
const char* shadowFragmentSource() { return kShadowFragment; }
const char* uiVertexSource() { return kUiVertex; }
const char* uiFragmentSource() { return kUiFragment; }
const char* filterVertexSource() { return kFilterVertex; }
const char* filterFragmentSource() { return kFilterFragment; }

}  // namespace bd
