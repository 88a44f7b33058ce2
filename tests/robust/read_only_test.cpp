// SPDX-License-Identifier: Apache-2.0
// A data folder that cannot be written (mounted read-only, as a locked card or a full-system
// snapshot would be): the game starts with the saved progress, tells the player on screen that
// this run's progress can't be saved, plays on, and leaves the saved file as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "game_process.h"
#include "private_mounts.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

class ReadOnlyFolder : public ::testing::Test {
 protected:
  ScratchFolder scratch;
  fs::path data = scratch.path() / "data";
  bool mounted = false;

  void SetUp() override {
    std::string why;
    if (!enterPrivateMounts(why)) GTEST_SKIP() << why;
    fs::create_directories(data);
  }
  void TearDown() override { setWritable(); }

  void setReadOnly() {
    std::string why;
    ASSERT_TRUE(mountReadOnly(data, why)) << why;
    mounted = true;
  }
  void setWritable() {
    std::string why;
    if (mounted) {
      EXPECT_TRUE(unmount(data, why)) << why;
    }
    mounted = false;
  }

  // Progress won in a run: a level's stars, a bus, the balance; `frames 1` commits it.
  static void winProgress(GameProcess& game, int cash) {
    for (const std::string& line : {std::string("ads fill off"), "call DataStorage.Cash " + std::to_string(cash),
                                    std::string("call DataStorage.Stars 5 3"), std::string("call DataStorage.VehicleStatus 4 1"),
                                    std::string("frames 1")})
      ASSERT_FALSE(game.run(line).contains("error")) << line;
  }
  static nlohmann::json value(GameProcess& game, const std::string& call) {
    const nlohmann::json r = game.run("call DataStorage." + call);
    return r.contains("result") ? r["result"] : r;
  }
  static nlohmann::json notice(GameProcess& game) { return game.run("get PlatformNotice.text")["value"]; }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Plays a run in the read-only folder: the saved progress is there, the player is told, the
  // run's own progress stays in memory, and the game ends well.
  void playReadOnly() {
    GameProcess game;
    ASSERT_TRUE(game.start(data));
    EXPECT_EQ(notice(game), "Your progress can't be saved: the game's data folder is read-only.");
    EXPECT_EQ(value(game, "Cash"), 500);
    EXPECT_EQ(value(game, "Stars 5"), 3);
    EXPECT_EQ(value(game, "VehicleStatus 4"), 1);
    winProgress(game, 800);
    EXPECT_EQ(value(game, "Cash"), 800) << "the run plays on with what it won";
    EXPECT_EQ(game.finish(), 0) << game.errors();
  }
};

TEST_F(ReadOnlyFolder, ShowsTheSavedProgressSaysItCannotSaveAndLeavesTheFileAlone) {
  {
    GameProcess game;
    ASSERT_TRUE(game.start(data));
    winProgress(game, 500);
    ASSERT_EQ(game.finish(), 0);
  }
  const std::vector<std::string> before = files();
  setReadOnly();
  playReadOnly();
  setWritable();
  EXPECT_EQ(files(), before) << "nothing set aside, nothing left behind";

  GameProcess game;
  ASSERT_TRUE(game.start(data));
  EXPECT_EQ(value(game, "Cash"), 500) << "the read-only run's progress was not saved, as the player was told";
  EXPECT_EQ(value(game, "VehicleStatus 4"), 1);
  EXPECT_EQ(game.finish(), 0);
}

TEST_F(ReadOnlyFolder, ReadsProgressAGameKilledBeforeItsFolderTurnedReadOnlyHadCommitted) {
  {
    GameProcess game;
    ASSERT_TRUE(game.start(data));
    winProgress(game, 500);
    game.kill();  // the journal and its index are left beside the file
  }
  setReadOnly();
  playReadOnly();
  setWritable();

  GameProcess game;
  ASSERT_TRUE(game.start(data));
  EXPECT_EQ(value(game, "Cash"), 500);
  EXPECT_EQ(value(game, "Stars 5"), 3);
  EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace bd::test
