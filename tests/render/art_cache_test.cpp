// SPDX-License-Identifier: Apache-2.0
// Painted art kept on disk: what is read back is what the painter makes, and a damaged or foreign
// file is painted again and written over, never shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/render/art_cache.h"
#include "platform/render/generated_art.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

// The cache folder is a setting outside the fixture, so each test points it at a fresh temporary
// folder and resets it afterwards. Files and settings from one test therefore never reach the
// next.
class ArtCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char tmpl[] = "/tmp/bd-art-cache-XXXXXX";
    dir = mkdtemp(tmpl);
    // Only the parent exists at this point; "art" is made by the cache itself when it first stores
    // a picture.
    art::setCacheFolder(dir / "art", "build-1");
  }
  void TearDown() override {
    // Reset before the folder is removed, so that no later caller is left with a path that is
    // gone.
    art::setCacheFolder({}, {});
    fs::remove_all(dir);
  }
  // The 16 in the file name is the face size, so this path matches only skies requested at size
  // 16.
  fs::path skyFile() const { return dir / "art" / "sky16_sky_day.rgba"; }
  fs::path textureFile() const { return dir / "art" / "texture_grass.rgba"; }
  fs::path dir;
};

bool sameSky(const CubemapPicture& a, const CubemapPicture& b) {
  if (a.size != b.size) return false;
  for (std::size_t f = 0; f < 6; ++f)
    if (a.faces[f].rgba != b.faces[f].rgba || a.faces[f].width != b.faces[f].width) return false;
  return true;
}

// makeSky and makeTexture give the reference straight from the painter. The first cached call has
// no file to read and must leave one; the second call finds that file.
TEST_F(ArtCacheTest, ReadsBackExactlyWhatThePainterMakes) {
  CubemapPicture painted, first, again;
  ASSERT_TRUE(art::makeSky("sky_day", painted, 16));
  ASSERT_TRUE(art::cachedSky("sky_day", first, 16));
  ASSERT_TRUE(fs::exists(skyFile()));
  ASSERT_TRUE(art::cachedSky("sky_day", again, 16));
  EXPECT_TRUE(sameSky(painted, first));
  EXPECT_TRUE(sameSky(painted, again));

  Picture grass, cached, read;
  ASSERT_TRUE(art::makeTexture("grass", grass));
  ASSERT_TRUE(art::cachedTexture("grass", cached));
  ASSERT_TRUE(art::cachedTexture("grass", read));
  EXPECT_EQ(read.width, grass.width);
  EXPECT_EQ(read.height, grass.height);
  EXPECT_EQ(read.rgba, grass.rgba);

  // Names the painter does not know make nothing and leave no file.
  CubemapPicture none;
  EXPECT_FALSE(art::cachedSky("../../etc/passwd", none, 16));
  EXPECT_FALSE(art::cachedSky("sky_nowhere", none, 16));
  // The two entries are the sky and the grass texture stored above; a file left by a refused name
  // would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "art"), fs::directory_iterator{}), 2);
}

struct Damage {
  const char* name;
  // Alters the stored file in place; the cache is not told.
  std::function<void(const fs::path&)> spoil;
};

TEST_F(ArtCacheTest, DamagedOrForeignFilesArePaintedAgainAndWrittenOver) {
  CubemapPicture painted;
  ASSERT_TRUE(art::makeSky("sky_day", painted, 16));
  const Damage cases[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"longer", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "more"; }},
      {"not ours", [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc) << "hello"; }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::binary | std::ios::trunc); }},
  };
  // Each round first obtains a good file, records its size and then spoils it. The size check
  // catches a spoiled file left in place: "longer" would stay 4 bytes too big, "not ours" would
  // stay at 5 bytes.
  for (const Damage& d : cases) {
    CubemapPicture sky;
    ASSERT_TRUE(art::cachedSky("sky_day", sky, 16)) << d.name;
    const auto size = fs::file_size(skyFile());
    d.spoil(skyFile());
    CubemapPicture read;
    ASSERT_TRUE(art::cachedSky("sky_day", read, 16)) << d.name;
    EXPECT_TRUE(sameSky(painted, read)) << d.name;
    EXPECT_EQ(fs::file_size(skyFile()), size) << d.name << ": written over with a good copy";
  }

  // Another build's pictures are painted again.
  CubemapPicture sky;
  ASSERT_TRUE(art::cachedSky("sky_day", sky, 16));
  // The folder and the intact file stay the same and only the build tag changes, so the tag alone
  // must cause the repaint.
  art::setCacheFolder(dir / "art", "build-2");
  const auto before = fs::last_write_time(skyFile());
  // Moving the time back an hour makes a rewrite visible even with coarse file times: an untouched
  // file would equal the bound below and fail the strict comparison.
  fs::last_write_time(skyFile(), before - std::chrono::hours(1));
  ASSERT_TRUE(art::cachedSky("sky_day", sky, 16));
  EXPECT_TRUE(sameSky(painted, sky));
  EXPECT_GT(fs::last_write_time(skyFile()), before - std::chrono::hours(1)) << "rewritten for this build";

  // A folder that cannot be made still gives the painted art.
  art::setCacheFolder("/proc/no/such/folder", "build-2");
  ASSERT_TRUE(art::cachedSky("sky_day", sky, 16));
  EXPECT_TRUE(sameSky(painted, sky));
}

}  // namespace
}  // namespace bd
