#pragma once
// SPDX-License-Identifier: Apache-2.0
// A tiny model written byte by byte as a modelling tool would write it, for the tests of the
// glTF reader and the model renderer to damage or draw.
#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bd::test {

using nlohmann::json;

// A binary glTF file: the JSON chunk and the binary chunk, each padded to four bytes.
inline std::vector<unsigned char> glb(const json& doc, const std::vector<unsigned char>& bin) {
  std::string text = doc.dump();
  while (text.size() % 4) text += ' ';
  std::vector<unsigned char> payload = bin;
  while (payload.size() % 4) payload.push_back(0);
  std::vector<unsigned char> out;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const std::uint32_t total = 12 + 8 + std::uint32_t(text.size()) + (payload.empty() ? 0 : 8 + std::uint32_t(payload.size()));
  out.insert(out.end(), {'g', 'l', 'T', 'F'});
  u32(2);
  u32(total);
  u32(std::uint32_t(text.size()));
  u32(0x4E4F534A);  // JSON
  out.insert(out.end(), text.begin(), text.end());
  if (!payload.empty()) {
    u32(std::uint32_t(payload.size()));
    u32(0x004E4942);  // BIN
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

template <class T>
inline void put(std::vector<unsigned char>& bin, const std::vector<T>& values) {
  const auto* p = reinterpret_cast<const unsigned char*>(values.data());
  bin.insert(bin.end(), p, p + values.size() * sizeof(T));
}

inline std::vector<unsigned char> png2x2() {
  // Red, green / blue, white, rows from the top.
  const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  std::vector<unsigned char> out;
  stbi_write_png_to_func([](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<unsigned char>*>(ctx);
    v->insert(v->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
  }, &out, 2, 2, 4, px, 8);
  return out;
}

// The model as a modelling tool writes it: one triangle with normals, texture coordinates and
// 16-bit indices, under a node "Lamp" (turned a quarter round Y, moved 1, 2, 3) below a root
// "Bus"; a palette material with an emissive glow, sampled nearest.
struct Tiny {
  json doc;
  std::vector<unsigned char> bin;
  Tiny() {
    put(bin, std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1});         // positions   0..35
    const float n = 1.0f / std::sqrt(3.0f);
    put(bin, std::vector<float>{n, n, n, n, n, n, n, n, n});         // normals    36..71
    put(bin, std::vector<float>{0, 0, 1, 0, 0, 1});                  // uvs        72..95
    put(bin, std::vector<std::uint16_t>{0, 1, 2, 0});                // indices    96..103 (padded)
    const std::vector<unsigned char> image = png2x2();
    const std::size_t imageAt = bin.size();
    bin.insert(bin.end(), image.begin(), image.end());
    doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "Bus"}, {"children", {1}}},
          {{"name", "Lamp"}, {"mesh", 0}, {"translation", {1, 2, 3}}, {"rotation", {0, 0.70710678, 0, 0.70710678}}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}, {"indices", 3}, {"material", 0}}}}}}},
        {"materials",
         {{{"name", "Lamps"},
           {"emissiveFactor", {0.5, 0.4, 0.3}},
           {"pbrMetallicRoughness",
            {{"baseColorFactor", {1, 1, 1, 1}}, {"baseColorTexture", {{"index", 0}}}, {"roughnessFactor", 0.25},
             {"metallicFactor", 0}}}}}},
        {"textures", {{{"sampler", 0}, {"source", 0}}}},
        {"samplers", {{{"magFilter", 9728}, {"minFilter", 9728}}}},
        {"images", {{{"bufferView", 4}, {"mimeType", "image/png"}}}},
        {"accessors",
         {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 1, 1}}},
          {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
          {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}},
          {{"bufferView", 3}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}},
        {"bufferViews",
         {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
          {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 24}},
          {{"buffer", 0}, {"byteOffset", 96}, {"byteLength", 6}},
          {{"buffer", 0}, {"byteOffset", imageAt}, {"byteLength", image.size()}}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
    };
  }
  std::vector<unsigned char> bytes() const { return glb(doc, bin); }
};

inline void writeFile(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace bd::test
