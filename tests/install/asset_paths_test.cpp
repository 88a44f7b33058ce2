// SPDX-License-Identifier: Apache-2.0
// Where the game finds its assets: installed under any prefix, unpacked, copied away from its
// prefix, run from its build tree, or told with --assets.
#include "app/asset_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace bd {
namespace {

namespace fs = std::filesystem;

// A folder of folders on disk; each test lays out the places a player might have the game.
class AssetPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique suffix over the X characters in place, so the template has to be a
    // writable local array and not a pointer to a literal.
    char tmpl[] = "/tmp/busdrive-asset-paths-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
  }
  void TearDown() override { fs::remove_all(root); }

  // A folder holding the assets: the gameplay scene is what marks it.
  fs::path assetsAt(const std::string& rel) {
    const fs::path dir = root / rel;
    // Creates the missing parent folders too, because the stream on the next line can't create a
    // file in a folder that isn't there. That stream is a temporary, closed at the end of its
    // statement, so the marker is on disk before the path is returned.
    fs::create_directories(dir / "scenes" / "gameplay");
    std::ofstream(dir / "scenes" / "gameplay" / "gameplay.json") << "{}";
    return dir;
  }
  // Puts an empty file where the program would be. It is never run: the search is only given its
  // path, and the folders around that path decide the result.
  fs::path programAt(const std::string& rel) {
    const fs::path exe = root / rel;
    fs::create_directories(exe.parent_path());
    std::ofstream(exe) << "";
    return exe;
  }
  // The search of an installed program: nothing chosen, the usual layout, no build tree.
  AssetSearch search(const fs::path& exe) {
    AssetSearch s;
    s.executable = exe;
    // Taken relative to the program's folder: for usr/bin/busdrive it leads to usr/share/busdrive,
    // whatever prefix stands in front.
    s.dataFromBin = "../share/busdrive";
    // The same folder for every program path, so it only holds assets in the tests that create it.
    s.installedData = root / "usr/local/share/busdrive";
    // These two work as a pair: sourceAssets counts only for a program that lies inside buildTree.
    s.buildTree = root / "src/build";
    s.sourceAssets = root / "src/assets";
    return s;
  }

  fs::path root;
};

TEST_F(AssetPathsTest, AnInstalledGameFindsItsAssetsFromItsOwnPlace) {
  struct Case {
    const char* program;
    const char* assets;
  };
  // The first three are found through ../share/busdrive. The last has no bin folder, so that route
  // gives games/share/busdrive, which doesn't exist, and the assets folder beside the program is
  // used. The cases share one root, so each needs its own prefix to keep an earlier case's folders
  // out of its search.
  for (const Case& c : {Case{"usr/bin/busdrive", "usr/share/busdrive"},
                        Case{"opt/busdrive/bin/busdrive", "opt/busdrive/share/busdrive"},
                        Case{"home/me/unpacked/usr/bin/busdrive", "home/me/unpacked/usr/share/busdrive"},
                        Case{"games/busdrive/busdrive", "games/busdrive/assets"}}) {
    const fs::path want = assetsAt(c.assets);
    const AssetLookup found = findAssets(search(programAt(c.program)));
    // Paths compare element by element, so the result must come back without the bin/.. detour to
    // equal the plain path.
    EXPECT_EQ(found.found, want) << c.program;
    EXPECT_TRUE(found.error.empty()) << c.program;
  }
}

TEST_F(AssetPathsTest, AProgramCopiedAwayFromItsPrefixUsesThePrefixsDataFolder) {
  const fs::path installed = assetsAt("usr/local/share/busdrive");
  EXPECT_EQ(findAssets(search(programAt("home/me/busdrive"))).found, installed);
}

TEST_F(AssetPathsTest, TheFolderBesideTheProgramComesBeforeThePrefixsDataFolder) {
  assetsAt("usr/local/share/busdrive");
  // Both folders are complete, so only the order of the search can decide between them.
  const fs::path beside = assetsAt("opt/bd/share/busdrive");
  EXPECT_EQ(findAssets(search(programAt("opt/bd/bin/busdrive"))).found, beside);
}

TEST_F(AssetPathsTest, AProgramInItsBuildTreeReadsTheSourceTreeAheadOfAnInstalledCopy) {
  const fs::path source = assetsAt("src/assets");
  assetsAt("usr/local/share/busdrive");  // an older install on the same machine
  EXPECT_EQ(findAssets(search(programAt("src/build/src/app/busdrive"))).found, source);
}

TEST_F(AssetPathsTest, AProgramOutsideItsBuildTreeNeverReadsTheSourceTree) {
  assetsAt("src/assets");
  struct Case {
    const char* program;
    const char* why;
  };
  // The source assets are the only ones on disk, so an empty result proves they were passed over.
  // The build-asan case needs whole path elements to be compared: as plain text, src/build-asan
  // begins with src/build.
  for (const Case& c : {Case{"usr/bin/busdrive", "installed"},
                        Case{"src/build-asan/src/app/busdrive", "a sibling whose name starts like the build tree"},
                        Case{"src/tools/busdrive", "in the source tree, not the build tree"}}) {
    const AssetLookup found = findAssets(search(programAt(c.program)));
    EXPECT_TRUE(found.found.empty()) << c.why << ": found " << found.found;
  }
}

TEST_F(AssetPathsTest, TheBuildTreeIsRecognisedThroughASymbolicLink) {
  const fs::path source = assetsAt("src/assets");
  const fs::path exe = programAt("src/build/src/app/busdrive");
  // checkout/build and src/build are now one folder under two spellings. Comparing the text of the
  // paths would put the program outside its build tree, so the links have to be resolved first.
  fs::create_directory_symlink(root / "src", root / "checkout");
  AssetSearch s = search(exe);
  s.buildTree = root / "checkout/build";  // as the build was configured; the program's own path is resolved
  EXPECT_EQ(findAssets(s).found, source);
}

TEST_F(AssetPathsTest, AChosenFolderIsUsedOrRefusedButNeverPassedOver) {
  assetsAt("usr/share/busdrive");
  const fs::path exe = programAt("usr/bin/busdrive");
  const fs::path mine = assetsAt("home/me/my-assets");

  // Without a choice this program would find usr/share/busdrive, so both halves of the test have a
  // valid folder to fall back on.
  AssetSearch s = search(exe);
  s.chosen = mine;
  EXPECT_EQ(findAssets(s).found, mine);

  s.chosen = root / "home/me/typo";
  const AssetLookup refused = findAssets(s);
  EXPECT_TRUE(refused.found.empty()) << "fell back to " << refused.found;
  // The message must name the refused folder as well as the file that was missed in it, so that a
  // typing mistake can be told from an incomplete folder.
  EXPECT_NE(refused.error.find("home/me/typo"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("scenes/gameplay/gameplay.json"), std::string::npos) << refused.error;
}

TEST_F(AssetPathsTest, ARelativeChosenFolderIsTakenFromTheCurrentFolder) {
  const fs::path mine = assetsAt("work/assets");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process. It is put back before the checks, and before
  // TearDown removes the folder it points into.
  fs::current_path(root / "work");
  AssetSearch s = search(programAt("usr/bin/busdrive"));
  s.chosen = "assets";
  const AssetLookup found = findAssets(s);
  fs::current_path(before);
  EXPECT_EQ(found.found, mine);
  // An absolute result keeps its meaning after the current folder changes, as it already has by
  // this point.
  EXPECT_TRUE(found.found.is_absolute());
}

TEST_F(AssetPathsTest, AFolderWithoutTheGameplaySceneIsNotTheAssets) {
  // A half-copied install: the menus are there, the gameplay scene is not.
  fs::create_directories(root / "usr/share/busdrive/scenes");
  std::ofstream(root / "usr/share/busdrive/scenes/main_menu.json") << "{}";
  EXPECT_TRUE(findAssets(search(programAt("usr/bin/busdrive"))).found.empty());
}

TEST_F(AssetPathsTest, NothingFoundSaysWhereItLookedAndHowToNameTheFolder) {
  const AssetLookup lost = findAssets(search(programAt("home/me/busdrive")));
  EXPECT_TRUE(lost.found.empty());
  // Three places fit this program: share reached from its own folder, assets beside it, and the
  // prefix's data folder. The source tree is left out because the program is outside the build
  // tree. The assertion is fatal because the loop below would pass without checking a thing on an
  // empty list.
  ASSERT_EQ(lost.tried.size(), 3u);
  for (const fs::path& dir : lost.tried) EXPECT_NE(lost.error.find(dir.string()), std::string::npos) << lost.error;
  EXPECT_NE(lost.error.find("--assets DIR"), std::string::npos) << lost.error;
}

}  // namespace
}  // namespace bd
