// SPDX-License-Identifier: Apache-2.0
// Asynchronous scene loads are built a slice a frame: the old scene runs meanwhile, the progress
// grows with the work done, and the scene that comes in is the one a load in one go builds,
// however the work was cut.
#include "core_fixture.h"
#include "test_types.h"

#include "platform/core/registry.h"
#include "platform/core/scene_loader.h"
#include "platform/core/scene_object.h"
#include "platform/core/value_types.h"

#include <filesystem>
#include <fstream>

namespace bd {
namespace {

const std::filesystem::path kStagedScenes = std::filesystem::path(BD_SOURCE_DIR) / "tests/core/scenes";

// Every object of a scene with its place and every field of every behaviour, as text.
std::string dumpScene(const Scene& scene) {
  std::string out;
  std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
    out += o.path() + (o.activeSelf() ? "" : " (off)");
    const Vec3 p = o.transform().localPosition();
    out += " @" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "\n";
    for (const auto& b : o.behaviours()) {
      const Behaviour& behaviour = *b;
      const TypeInfo* type = Registry::get().find(std::type_index(typeid(behaviour)));
      if (!type) continue;
      out += "  " + type->name + (b->enabled() ? "" : " (off)") + "\n";
      for (const TypeInfo* t = type; t; t = t->base)
        for (const FieldInfo& f : t->fields)
          if (f.type && !f.isStatic) out += "    " + f.name + " = " + f.type->write(f.address(t->fromBehaviour(b.get()))).dump() + "\n";
    }
    for (const auto& c : o.children()) walk(*c);
  };
  for (const auto& r : scene.roots()) walk(*r);
  return out;
}

class StagedLoadTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    test::registerTestTypes();
  }
  void TearDown() override {
    SceneManager::get().setLoadSlice(SceneManager::kDefaultLoadSlice);
    CoreTest::TearDown();
  }
  // What a load in one go makes of the file.
  static std::string builtAtOnce(const std::filesystem::path& file) {
    std::string error;
    auto scene = SceneLoader::load(file, "B", 1, error);
    EXPECT_NE(scene, nullptr) << error;
    return scene ? dumpScene(*scene) : "";
  }
  // A scene of `count` objects in rows of ten, each with a behaviour pointing at the one before it.
  static std::filesystem::path bigFile(int count) {
    const auto file = tempFile("big.json");
    std::ofstream out(file);
    out << "{\"objects\": [";
    for (int row = 0; row * 10 < count; ++row) {
      out << (row ? "," : "") << "{\"name\": \"Row" << row << "\", \"children\": [";
      for (int i = 0; i < 10 && row * 10 + i < count; ++i)
        out << (i ? "," : "") << "{\"name\": \"O" << i << "\", \"position\": [" << i << ", " << row
            << ", 0], \"behaviours\": [{\"type\": \"Holder\", \"fields\": {\"i\": " << row * 10 + i
            << ", \"target\": \"Row" << row << "/O" << (i ? i - 1 : 0) << "\"}}]}";
      out << "]}";
    }
    out << "]}";
    return file;
  }
};

TEST_F(StagedLoadTest, ALoadCutIntoSlicesBuildsWhatALoadInOneGoBuilds) {
  for (const std::filesystem::path& file : {kStagedScenes / "good.json", kStagedScenes / "kits/kits.json", bigFile(95)}) {
    const std::string expected = builtAtOnce(file);
    for (std::size_t steps : {1u, 2u, 7u, 100000u}) {
      SCOPED_TRACE(file.filename().string() + " in slices of " + std::to_string(steps));
      SceneManager::get().setLoadSlice({0.0, steps});
      SceneManager::get().setBuildList({{0, "A", {}}, {1, "B", file}});
      ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0)));
      auto op = SceneManager::get().loadSceneAsync(1);
      for (int i = 0; i < 2000 && !op->isDone; ++i) frames(1);
      ASSERT_TRUE(op->isDone);
      ASSERT_EQ(op->error, "");
      ASSERT_EQ(SceneManager::get().activeScene()->name(), "B");
      EXPECT_EQ(dumpScene(*SceneManager::get().activeScene()), expected);
    }
  }
}

TEST_F(StagedLoadTest, TheProgressGrowsWithTheObjectsBuiltWhileTheOldSceneRuns) {
  SceneManager::get().setLoadSlice({0.0, 25});
  SceneManager::get().setBuildList({{0, "A", {}}, {1, "B", bigFile(500)}});
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0)));
  auto op = SceneManager::get().loadSceneAsync(1);
  std::vector<float> seen;
  while (!op->isDone && seen.size() < 1000) {
    frames(1);
    if (!op->isDone) {
      EXPECT_EQ(SceneManager::get().activeScene()->name(), "A") << "the new scene comes in at the end";
      EXPECT_EQ(findObject("Row0"), nullptr) << "nothing of the new scene is live before it comes in";
    }
    seen.push_back(op->progress);
  }
  ASSERT_TRUE(op->isDone);
  EXPECT_EQ(seen.back(), 1.0f);
  // 550 objects (rows and their children) at 25 a frame: about 22 frames of building, each a step on.
  EXPECT_GE(seen.size(), 20u);
  EXPECT_LE(seen.size(), 30u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  const float half = seen[seen.size() / 2];
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f) << "half the frames, about half the work";
  for (std::size_t i = 1; i + 2 < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "frame " << i;
}

TEST_F(StagedLoadTest, ALoadLeftPartWayOrFailingPartWayLeavesNothingBehind) {
  // A later load replaces one half built; a file bad at its end fails after frames of building.
  SceneManager::get().setLoadSlice({0.0, 10});
  const auto bad = tempFile("bad.json");
  {
    std::ofstream out(bad);
    out << R"({"objects": [)";
    for (int i = 0; i < 50; ++i) out << R"({"name": "N", "behaviours": [{"type": "Marker"}]},)";
    out << R"({"behaviours": [{"type": "Holder", "fields": {"target": "Nowhere"}}]}]})";
  }
  SceneManager::get().setBuildList({{0, "A", {}}, {1, "B", bigFile(200)}, {2, "Bad", bad}});
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0)));
  auto left = SceneManager::get().loadSceneAsync(1);
  frames(3);
  ASSERT_FALSE(left->isDone);
  auto failing = SceneManager::get().loadSceneAsync(2);
  for (int i = 0; i < 100 && !failing->isDone; ++i) frames(1);
  ASSERT_TRUE(failing->isDone);
  EXPECT_NE(failing->error.find("Nowhere"), std::string::npos) << failing->error;
  EXPECT_EQ(failing->progress, 1.0f);
  EXPECT_EQ(SceneManager::get().activeScene()->name(), "A");
  EXPECT_EQ(findObjectOfType<test::Marker>(true), nullptr);
  EXPECT_EQ(findObjectOfType<test::Holder>(true), nullptr);
  EXPECT_FALSE(SceneManager::get().loadPending());
}

}  // namespace
}  // namespace bd
