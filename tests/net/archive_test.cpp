// SPDX-License-Identifier: Apache-2.0
// The promotion archive is unpacked into its folder only, whole or not at all.
#include "net_fixtures.h"
#include "platform/net/archive.h"

#include <gtest/gtest.h>

namespace bd::test {
namespace {
namespace fs = std::filesystem;

// Installs archives made in memory over a folder that already holds a good set, then compares the
// names in that folder and in its parent. SetUp puts the old set there, so a success shows as that
// set gone and a refusal as that set unchanged. Some helpers spoil a finished archive byte by byte
// to get one that zipOf would not write. Here a folder that cannot be read gives an empty set
// instead of an exception.
std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
  return out;
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = freshFolder("archive");
    target = root / "CP Plugin";
    // The old set goes in through installArchive too, so the target holds com.old.game.png and the
    // archive under its own name. If this fails, gtest skips the test body.
    ASSERT_TRUE(installArchive(zipOf({{"com.old.game.png", pngOf(4, 4)}}), "org.busdrive.game.zip", target).ok);
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root, target;
};

TEST_F(ArchiveTest, AGoodArchiveReplacesTheWholeSet) {
  const Bytes zip = zipOf({{"com.a.one.png", pngOf(4, 4)}, {"com.b.two.jpg", jpegOf(4, 4)}});
  const ArchiveResult r = installArchive(zip, "org.busdrive.game.zip", target);
  ASSERT_TRUE(r.ok) << r.error;
  // The old picture is gone, so the set is replaced and not merged; the archive itself is kept
  // beside its pictures.
  EXPECT_EQ(namesIn(target), (std::set<std::string>{"com.a.one.png", "com.b.two.jpg", "org.busdrive.game.zip"}));
  EXPECT_EQ(readFile(target / "com.b.two.jpg").size(), jpegOf(4, 4).size());
  EXPECT_EQ(namesIn(root), std::set<std::string>{"CP Plugin"});  // no temporary folder left
}

// zipOf leaves out an entry whose name is already taken, so the second name is patched in
// afterwards. Both have eight characters, and patch changes the local header and the central
// directory alike.
Bytes duplicateNames() {
  Bytes z = zipOf({{"aaaa.png", pngOf(2, 2)}, {"bbbb.png", pngOf(2, 2)}});
  patch(z, "bbbb.png", "aaaa.png");
  return z;
}
// The entry is stored uncompressed, or the run of x would not be found in the file. 2000 bytes are
// 125 runs of 16, so all of them become y.
Bytes badCrc() {
  Bytes z = zipOf({{"crc.png", filled(2000, 'x'), false, true}});
  patch(z, std::string(16, 'x'), std::string(16, 'y'));  // stored data changed, its CRC not
  return z;
}
// A zip keeps its central directory at the end, so cutting off the second half takes away what a
// reader opens it by.
Bytes truncated() {
  Bytes z = zipOf({{"cut.png", pngOf(64, 64)}});
  z.resize(z.size() / 2);
  return z;
}
// The names p0.png to p299.png are plain and distinct and the data is tiny, so that the count is
// what gets refused.
Bytes manyEntries() {
  std::vector<ZipEntry> e;
  for (int i = 0; i < 300; ++i) e.push_back({"p" + std::to_string(i) + ".png", filled(10, 1)});
  return zipOf(e);
}

TEST_F(ArchiveTest, HostileArchivesAreRefusedAndLeaveTheOldSet) {
  const struct {
    const char* what;
    Bytes zip;
    // A piece of the expected error text, so that a refusal for some other reason fails the case.
    const char* reason;
  } cases[] = {
      {"a name climbing out of the folder", zipOf({{"../evil.png", pngOf(2, 2)}}), "not a plain file name"},
      {"a name inside a folder", zipOf({{"sub/evil.png", pngOf(2, 2)}}), "not a plain file name"},
      {"an absolute name", zipOf({{"/tmp/evil.png", pngOf(2, 2)}}), "not a plain file name"},
      {"a symbolic link", zipOf({{"evil.png", Bytes{'/', 'e', 't', 'c'}, true}}), "not a plain file"},
      {"the same name twice", duplicateNames(), "damaged"},  // caught by the consistency check on opening
      {"an entry named like the archive", zipOf({{"org.busdrive.game.zip", pngOf(2, 2)}}), "used twice"},
      {"a 1000:1 compression bomb", zipOf({{"bomb.png", filled(8u << 20, 0)}}), "compression ratio"},
      {"a truncated archive", truncated(), "not a zip archive"},
      {"a bad CRC", badCrc(), "damaged entry"},
      {"too many entries", manyEntries(), "too many entries"},
      {"not an archive at all", Bytes{'h', 'e', 'l', 'l', 'o'}, "not a zip archive"},
  };
  // One fixture serves all rows, as each refusal must leave the set as it was; a row that changed
  // it would make later rows fail too.
  for (const auto& c : cases) {
    const ArchiveResult r = installArchive(c.zip, "org.busdrive.game.zip", target);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.what << ": " << r.error;
    EXPECT_EQ(namesIn(target), (std::set<std::string>{"com.old.game.png", "org.busdrive.game.zip"})) << c.what;
    EXPECT_EQ(namesIn(root), std::set<std::string>{"CP Plugin"}) << c.what;
    // These are the places where ../evil.png and /tmp/evil.png would land if their names were
    // followed.
    EXPECT_FALSE(fs::exists(root / "evil.png") || fs::exists("/tmp/evil.png")) << c.what;
  }
}

TEST(ArchiveNames, OnlyPlainFileNamesPass) {
  // Dots are refused when they are the whole name, so x..y.png passes while .. does not.
  for (const char* good : {"com.game.one.png", "a", "x..y.png", ".hidden"}) EXPECT_TRUE(isFlatFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "../a", "a/b", "/a", "a\\b", "a\nb"}) EXPECT_FALSE(isFlatFileName(bad)) << bad;
}

}  // namespace
}  // namespace bd::test
