// SPDX-License-Identifier: Apache-2.0
// Reading .glb files: a tiny model built here byte by byte comes out in the game's axes with its
// materials and nodes, and every damaged or hostile variant of it (cut short, indices and ranges
// out of bounds, loops, other files named) is refused with the file named, never read past.
#include "tiny_glb.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <fstream>

#include "platform/core/log.h"
#include "platform/render/model/model_asset.h"

namespace bd {
namespace {

using nlohmann::json;
using test::Tiny;

std::shared_ptr<ModelAsset> read(const std::vector<unsigned char>& bytes, std::string& error) {
  return readGlb(bytes, "tiny.glb", error);
}

TEST(GltfReader, TheTinyModelComesOutInTheGamesAxesWithItsMaterialAndNodes) {
  std::string error;
  const auto model = read(Tiny().bytes(), error);
  ASSERT_NE(model, nullptr) << error;
  ASSERT_EQ(model->nodes.size(), 2u);
  ASSERT_EQ(model->roots, std::vector<int>{0});
  const int lamp = model->findNode("Lamp");
  ASSERT_EQ(lamp, 1);
  EXPECT_EQ(model->nodes[1].parent, 0);
  EXPECT_EQ(model->findNode("Nope"), -1);

  // The file's x runs left of the model; the game's right.
  const MeshData& m = *model->meshes.at(0).data;
  ASSERT_EQ(m.positions.size(), 3u);
  EXPECT_EQ(m.positions[0], glm::vec3(-1, 0, 0));
  EXPECT_EQ(m.positions[1], glm::vec3(0, 1, 0));
  const glm::vec3 n = glm::normalize(glm::vec3(-1, 1, 1));
  EXPECT_LT(glm::distance(m.normals[0], n), 1e-5f);
  // Turned round so the front still faces out: the winding agrees with the normal.
  const glm::vec3 a = m.positions[m.indices[0]], b = m.positions[m.indices[1]], c = m.positions[m.indices[2]];
  EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0.0f);
  // Rows of the picture run down in the file, up in the game.
  EXPECT_EQ(m.uvs[0], glm::vec2(0, 1));
  EXPECT_EQ(m.uvs[2], glm::vec2(0, 0));
  EXPECT_EQ(model->triangleCount(), 1u);
  EXPECT_EQ(model->meshCount(lamp), 1u);

  // Moved 1, 2, 3 in the file: -1, 2, 3 here; turned so that its front (+Z) faces the file's +X,
  // which is the game's -X.
  const glm::mat4 place = model->nodeToModel(lamp);
  EXPECT_LT(glm::distance(glm::vec3(place[3]), glm::vec3(-1, 2, 3)), 1e-5f);
  EXPECT_LT(glm::distance(glm::vec3(place * glm::vec4(0, 0, 1, 0)), glm::vec3(-1, 0, 0)), 1e-5f);

  // The material: the look the game draws meshes with, its texture sampled texel by texel.
  ASSERT_EQ(model->materials.size(), 1u);
  const Material& mat = *model->materials[0];
  EXPECT_EQ(mat.shaderName, "Standard");
  EXPECT_TRUE(mat.isKeywordEnabled("_EMISSION"));
  EXPECT_EQ(mat.getColor("_EmissionColor"), Color(0.5f, 0.4f, 0.3f, 1));
  EXPECT_FLOAT_EQ(mat.getFloat("_Glossiness"), 0.75f);
  ASSERT_NE(mat.mainTexture, nullptr);
  EXPECT_TRUE(mat.mainTexture->nearest);
  ASSERT_EQ(mat.mainTexture->width, 2);
  const std::vector<unsigned char> topLeft(mat.mainTexture->rgba.begin(), mat.mainTexture->rgba.begin() + 4);
  EXPECT_EQ(topLeft, (std::vector<unsigned char>{255, 0, 0, 255}));
}

// Each case damages the tiny model one way; the read must fail with the file named and a
// reason, and touch nothing outside the bytes it was given.
struct Damage {
  const char* name;
  std::function<void(Tiny&)> apply;
  const char* reason;
};

const std::vector<Damage> kDamage = {
    {"an accessor index past the list", [](Tiny& t) { t.doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 9; },
     "names accessor 9"},
    {"a negative accessor index", [](Tiny& t) { t.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = -4; },
     "accessor"},
    {"an accessor longer than its view", [](Tiny& t) { t.doc["accessors"][0]["count"] = 4; }, "past the end of its buffer view"},
    {"an accessor starting past its view", [](Tiny& t) { t.doc["accessors"][1]["byteOffset"] = 400; }, "past the end"},
    {"a huge element count", [](Tiny& t) { t.doc["accessors"][0]["count"] = 4000000000u; }, "more elements"},
    {"a view past its buffer", [](Tiny& t) { t.doc["bufferViews"][2]["byteLength"] = 100000; }, "past the end of its buffer"},
    {"a view naming no buffer", [](Tiny& t) { t.doc["bufferViews"][0]["buffer"] = 3; }, "buffer"},
    {"a stride shorter than an element", [](Tiny& t) { t.doc["bufferViews"][0]["byteStride"] = 4; }, "stride"},
    {"an index naming a vertex that is not there",
     [](Tiny& t) {
       const std::uint16_t bad = 7;
       std::memcpy(&t.bin[98], &bad, 2);
     },
     "name vertex 7 of 3"},
    {"indices that do not make triangles", [](Tiny& t) { t.doc["accessors"][3]["count"] = 2; }, "whole triangles"},
    {"positions that are not numbers",
     [](Tiny& t) {
       const float nan = std::nanf("");
       std::memcpy(&t.bin[4], &nan, 4);
     },
     "not a finite number"},
    {"positions of the wrong type", [](Tiny& t) { t.doc["accessors"][0]["type"] = "VEC2"; }, "element type"},
    {"indices of floats", [](Tiny& t) { t.doc["accessors"][3]["componentType"] = 5126; }, "component type"},
    {"lines, not triangles", [](Tiny& t) { t.doc["meshes"][0]["primitives"][0]["mode"] = 1; }, "not made of triangles"},
    {"a material that is not there", [](Tiny& t) { t.doc["meshes"][0]["primitives"][0]["material"] = 5; }, "material 5"},
    {"a node naming a mesh that is not there", [](Tiny& t) { t.doc["nodes"][1]["mesh"] = 2; }, "mesh 2"},
    {"a child that is not there", [](Tiny& t) { t.doc["nodes"][0]["children"] = {5}; }, "child 5"},
    {"a node with two parents",
     [](Tiny& t) {
       t.doc["nodes"].push_back({{"name", "Other"}, {"children", {1}}});
       t.doc["scenes"][0]["nodes"] = {0, 2};
     },
     "more than one parent"},
    {"children in a loop",
     [](Tiny& t) {
       t.doc["nodes"][1]["children"] = {0};
       t.doc["scenes"][0]["nodes"] = json::array();
     },
     "loop"},
    {"a node its own child", [](Tiny& t) { t.doc["nodes"][1]["children"] = {1}; }, "more than one parent"},
    {"a scene naming a child node", [](Tiny& t) { t.doc["scenes"][0]["nodes"] = {1}; }, "another node's child"},
    {"a transform that is not finite", [](Tiny& t) { t.doc["nodes"][1]["scale"] = {1, 1e39, 1}; }, "not finite"},
    {"a texture naming no image", [](Tiny& t) { t.doc["textures"][0]["source"] = 4; }, "image"},
    {"an image past its buffer", [](Tiny& t) { t.doc["bufferViews"][4]["byteLength"] = 900000; }, "image"},
    {"an image that is no picture",
     [](Tiny& t) {
       for (std::size_t i = t.doc["bufferViews"][4]["byteOffset"].get<std::size_t>(); i < t.bin.size(); ++i) t.bin[i] = 7;
     },
     "image 0"},
    {"a buffer in another file", [](Tiny& t) { t.doc["buffers"][0]["uri"] = "../../etc/passwd"; }, "another file"},
    {"an image in another file",
     [](Tiny& t) { t.doc["images"][0] = {{"uri", "/etc/hostname"}}; },
     "another file"},
    {"no JSON at all", [](Tiny& t) { t.doc = json::array({1, 2}); }, "not a glTF model"},
};

TEST(GltfReader, DamagedFilesAreRefusedWithTheFileNamed) {
  log::setEcho(false);
  for (const Damage& d : kDamage) {
    SCOPED_TRACE(d.name);
    Tiny t;
    d.apply(t);
    std::string error;
    const auto model = read(t.bytes(), error);
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(error.rfind("tiny.glb", 0), 0u) << error;
    EXPECT_NE(error.find(d.reason), std::string::npos) << error;
  }
}

TEST(GltfReader, AFileCutShortAnywhereIsRefused) {
  const std::vector<unsigned char> whole = Tiny().bytes();
  // Inside the header, inside the JSON, at the binary chunk's header and inside its bytes.
  for (std::size_t keep : {std::size_t(0), std::size_t(3), std::size_t(12), std::size_t(19), std::size_t(20),
                           whole.size() / 3, whole.size() / 2, whole.size() - 200, whole.size() - 1}) {
    SCOPED_TRACE("kept " + std::to_string(keep) + " of " + std::to_string(whole.size()) + " bytes");
    // A copy of exactly that size, so that reading past it is caught by the sanitizers.
    const std::vector<unsigned char> cut(whole.begin(), whole.begin() + std::ptrdiff_t(keep));
    std::string error;
    EXPECT_EQ(read(cut, error), nullptr);
    EXPECT_EQ(error.rfind("tiny.glb", 0), 0u) << error;
  }
  // A length field that claims more than the file holds.
  std::vector<unsigned char> liar = whole;
  liar[8] = 0xff;
  liar[9] = 0xff;
  std::string error;
  EXPECT_EQ(read(liar, error), nullptr);
}

TEST(GltfReader, LimitsKeepAHostileFileFromFillingTheMemory) {
  const std::vector<unsigned char> bytes = Tiny().bytes();
  ModelLimits small;
  small.maxVertices = 2;
  std::string error;
  EXPECT_EQ(readGlb(bytes, "tiny.glb", error, small), nullptr);
  EXPECT_NE(error.find("more vertices"), std::string::npos) << error;
  small = {};
  small.maxImageSide = 1;
  EXPECT_EQ(readGlb(bytes, "tiny.glb", error, small), nullptr);
  EXPECT_NE(error.find("2x2 pixels"), std::string::npos) << error;
  small = {};
  small.maxFileBytes = bytes.size() - 1;
  EXPECT_EQ(readGlb(bytes, "tiny.glb", error, small), nullptr);
  EXPECT_NE(error.find("more than a model may hold"), std::string::npos) << error;
}

TEST(GltfReader, TheLibraryReadsAFileOnceAndNamesAMissingOne) {
  const auto file = std::filesystem::path(::testing::TempDir()) / ("tiny." + std::to_string(::getpid()) + ".glb");
  const std::vector<unsigned char> bytes = Tiny().bytes();
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::string error;
  const auto a = ModelLibrary::get(file, error);
  ASSERT_NE(a, nullptr) << error;
  EXPECT_EQ(ModelLibrary::get(file, error), a);  // the same meshes and materials for every scene
  std::filesystem::remove(file);
  EXPECT_EQ(ModelLibrary::get(file.parent_path() / "gone.glb", error), nullptr);
  EXPECT_NE(error.find("gone.glb"), std::string::npos) << error;
  ModelLibrary::clear();
}

}  // namespace
}  // namespace bd
