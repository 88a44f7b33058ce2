// SPDX-License-Identifier: Apache-2.0
// Scene files written to hurt: out-of-range numbers, endless or exploding includes, includes that
// reach out of the assets folder. Each must end as one load error, quickly, naming file and path.
#include "core_fixture.h"
#include "test_types.h"

#include "platform/core/scene_loader.h"

#include <filesystem>
#include <fstream>

namespace bd {
namespace {

namespace fs = std::filesystem;

// Writes small trees of scene files to a temporary folder, loads them and checks the one error
// that comes back, or that the load works. Each test gets a folder holding an assets folder, which
// is set as the loader's root, so includes can be aimed inside it, beside it or through links.
// Refusals go through loadError, which expects no scene and hands back the message for the test to
// search. The parameterised suites run one body over a table of bad numbers or of include paths.
class HostileSceneTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    test::registerTestTypes();
    dir = tempFile("scenes");
    // The name holds the test's name and process id, so tests running side by side do not share a
    // folder; a leftover from an earlier run with the same id is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir / "assets/scenes");
    assets = dir / "assets";
    SceneLoader::setAssetsRoot(assets);
  }
  void TearDown() override {
    // The root is static and would otherwise outlast the test, pointing the next one at a deleted
    // folder.
    SceneLoader::setAssetsRoot({});
    fs::remove_all(dir);
    CoreTest::TearDown();
  }
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  std::string loadError(const fs::path& file) {
    std::string error;
    auto scene = SceneLoader::load(file, "Hostile", 0, error);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the
    // message is returned even when a scene was loaded.
    EXPECT_EQ(scene, nullptr) << file;
    return error;
  }
  fs::path dir, assets;
};

// The label becomes the end of the test's name, so it may hold only letters, digits and
// underscores; the text is the whole scene file.
struct BadNumber {
  const char* label;
  std::string text;
};

class NumbersBeyondRange : public HostileSceneTest, public ::testing::WithParamInterface<BadNumber> {};

TEST_P(NumbersBeyondRange, AreALoadErrorWithTheirLine) {
  const fs::path file = assets / "scenes/numbers.json";
  write(file, GetParam().text);
  const std::string error = loadError(file);
  EXPECT_NE(error.find("numbers.json: invalid JSON at line 2"), std::string::npos) << error;
  EXPECT_NE(error.find("a number is out of range"), std::string::npos) << error;
}

// A double ends near 1.8e308, so 1E400, -2.5e309 and an integer of 400 nines are all too large for
// one.
INSTANTIATE_TEST_SUITE_P(Table, NumbersBeyondRange,
                         ::testing::Values(BadNumber{"Exponent", "{\"objects\": [],\n \"x\": 1E400}"},
                                           BadNumber{"Negative", "{\"objects\": [\n-2.5e309]}"},
                                           BadNumber{"LongInteger", "{\"objects\": [],\n\"x\": " + std::string(400, '9') + "}"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(HostileSceneTest, AnEndlessIncludeChainStopsAtTheDepthLimit) {
  // Each file includes the next; far more of them than the limit allows.
  const int files = SceneLoader::kMaxIncludeDepth + 8;
  for (int i = 0; i < files; ++i)
    write(assets / "scenes" / ("chain" + std::to_string(i) + ".json"),
          "{\"name\": \"C" + std::to_string(i) + "\", \"children\": [{\"include\": \"chain" + std::to_string(i + 1) + ".json\"}]}");
  write(assets / "scenes/start.json", R"({"objects": [{"include": "chain0.json"}]})");
  const std::string error = loadError(assets / "scenes/start.json");
  EXPECT_NE(error.find("includes are nested more than " + std::to_string(SceneLoader::kMaxIncludeDepth)), std::string::npos)
      << error;
  // The include that goes too deep stands in this file. With a limit of 4, start.json brings in
  // chain0 to chain3 at depths 1 to 4, and the include in chain3 would be the fifth.
  EXPECT_NE(error.find("chain" + std::to_string(SceneLoader::kMaxIncludeDepth - 1) + ".json"), std::string::npos) << error;
  EXPECT_NE(error.find("at /children/0/include"), std::string::npos) << error;
}

TEST_F(HostileSceneTest, IncludesThatDoubleAtEachStepStopAtTheObjectLimit) {
  // Each file includes the next one twice: 2^30 objects from 30 small files.
  for (int i = 0; i < 30; ++i) {
    const std::string next = "twice" + std::to_string(i + 1) + ".json";
    write(assets / "scenes" / ("twice" + std::to_string(i) + ".json"),
          i == 29 ? std::string(R"({"name": "Leaf"})")
                  : "{\"name\": \"T\", \"children\": [{\"include\": \"" + next + "\"}, {\"include\": \"" + next + "\"}]}");
  }
  write(assets / "scenes/start.json", R"({"objects": [{"include": "twice0.json"}]})");
  const std::string error = loadError(assets / "scenes/start.json");
  EXPECT_NE(error.find("the scene holds more than " + std::to_string(SceneLoader::kMaxObjects) + " objects"),
            std::string::npos)
      << error;
  EXPECT_NE(error.find("twice"), std::string::npos) << error;
}

TEST_F(HostileSceneTest, IncludedBytesAddUpAtEveryInclude) {
  // Few objects but a big file included many times: the bytes, not the objects, reach the limit.
  const std::size_t fileBytes = SceneLoader::kMaxFileBytes / 2;
  // The bulk sits in a comment line, which the loader accepts, so the file still holds a single
  // small object.
  write(assets / "scenes/big.json", "// " + std::string(fileBytes, 'x') + "\n{\"name\": \"Big\"}");
  std::string list;
  // Runs one step past the limit: if the total allowed were 4 times fileBytes, i would go from 0
  // to 4 and list five includes. The same file counts again each time.
  for (std::size_t i = 0; i * fileBytes <= SceneLoader::kMaxLoadBytes; ++i) list += std::string(i ? "," : "") + R"({"include": "big.json"})";
  write(assets / "scenes/start.json", "{\"objects\": [" + list + "]}");
  const std::string error = loadError(assets / "scenes/start.json");
  EXPECT_NE(error.find("the included files add up to more than"), std::string::npos) << error;
}

struct Escape {
  const char* label;
  const char* include;
  const char* expected;
};

class IncludesOutsideTheAssets : public HostileSceneTest, public ::testing::WithParamInterface<Escape> {
 protected:
  void SetUp() override {
    HostileSceneTest::SetUp();
    // A well-formed scene file outside the assets folder, and links from inside to it.
    write(dir / "outside.json", R"({"name": "Stranger"})");
    fs::create_symlink(dir / "outside.json", assets / "scenes/link.json");
    // This link leads to the folder above the assets, so "up/outside.json" reads like a path
    // inside them but ends outside.
    fs::create_directory_symlink(dir, assets / "scenes/up");
  }
};

TEST_P(IncludesOutsideTheAssets, AreRefusedWithoutBeingRead) {
  const fs::path file = assets / "scenes/start.json";
  write(file, std::string("{\"objects\": [{\"include\": \"") + GetParam().include + "\"}]}");
  const std::string error = loadError(file);
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  EXPECT_NE(error.find("start.json:1 at /objects/0/include"), std::string::npos) << error;
  EXPECT_EQ(error.find("root:"), std::string::npos) << error;  // nothing of /etc/passwd
  // The name inside outside.json; finding it in the message would show that the file had been
  // read.
  EXPECT_EQ(error.find("Stranger"), std::string::npos) << error;
}

// The three cases that lead to outside.json name a real, well-formed scene file, so neither a
// missing file nor bad JSON can be the cause of the refusal. Absolute paths have a message of
// their own.
INSTANTIATE_TEST_SUITE_P(
    Table, IncludesOutsideTheAssets,
    ::testing::Values(Escape{"ParentFolders", "../../../../../../../../etc/passwd", "outside the assets folder"},
                      Escape{"AbsolutePath", "/etc/passwd", "relative to the file that includes it"},
                      Escape{"ProcessEnvironment", "/proc/self/environ", "relative to the file that includes it"},
                      Escape{"JsonBesideTheAssets", "../../outside.json", "outside the assets folder"},
                      Escape{"LinkToAFileOutside", "link.json", "outside the assets folder"},
                      Escape{"LinkToAFolderOutside", "up/outside.json", "outside the assets folder"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HostileSceneTest, IncludesAnywhereInsideTheAssetsStillWork) {
  write(assets / "prefabs/crate.json", R"({"name": "Crate", "behaviours": [{"type": "Marker", "fields": {"value": 4}}]})");
  // A link whose target is also inside the assets, so B, which goes through it, must load just as
  // A does by the direct path.
  fs::create_directory_symlink(assets / "prefabs", assets / "scenes/prefabs");
  write(assets / "scenes/levels/one.json",
        R"({"objects": [{"include": "../../prefabs/crate.json", "name": "A"}, {"include": "../prefabs/crate.json", "name": "B"}]})");
  std::string error;
  auto scene = SceneLoader::load(assets / "scenes/levels/one.json", "One", 0, error);
  ASSERT_NE(scene, nullptr) << error;
  // The name beside the include replaces "Crate", while the marker's value still comes from the
  // included file.
  EXPECT_EQ(scene->find("A")->getBehaviour<test::Marker>()->value, 4);
  EXPECT_NE(scene->find("B"), nullptr);
}

TEST_F(HostileSceneTest, AFileOutsideTheAssetsKeepsItsIncludesInItsOwnFolder) {
  write(dir / "mine/part.json", R"({"name": "Part"})");
  write(dir / "mine/start.json", R"({"objects": [{"include": "part.json"}]})");
  std::string error;
  EXPECT_NE(SceneLoader::load(dir / "mine/start.json", "Mine", 0, error), nullptr) << error;
  write(dir / "mine/escape.json", R"({"objects": [{"include": "../outside.json"}]})");
  // Written before the load so that the file exists: the refusal must come from where it is, not
  // from its absence.
  write(dir / "outside.json", R"({"name": "Stranger"})");
  EXPECT_NE(loadError(dir / "mine/escape.json").find("outside the assets folder"), std::string::npos);
}

TEST_F(HostileSceneTest, AnErrorNeverQuotesTheTextOfTheFile) {
  // Not a scene: a line of a secrets file. The parser's own message would quote what it read.
  write(assets / "scenes/notes.json", "\"password hunter2\n\"");
  write(assets / "scenes/start.json", R"({"objects": [{"include": "notes.json"}]})");
  const std::string error = loadError(assets / "scenes/start.json");
  EXPECT_NE(error.find("cannot include 'notes.json'"), std::string::npos) << error;
  EXPECT_NE(error.find("invalid JSON at line 1"), std::string::npos) << error;
  EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
  EXPECT_EQ(error.find("password"), std::string::npos) << error;
}

}  // namespace
}  // namespace bd
