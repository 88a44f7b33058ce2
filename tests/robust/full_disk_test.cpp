// SPDX-License-Identifier: Apache-2.0
// A full disk under the data folder (a small tmpfs of the test's own): the player is told that
// their progress cannot be saved, the game plays on, nothing saved before is lost or set aside,
// and what was won while the disk was full reaches the file once there is room again.
#include <gtest/gtest.h>

#include "game_process.h"
#include "private_mounts.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

// 1 MiB: room enough for the save files, and quick to fill.
constexpr std::size_t kDiskBytes = 1 << 20;

class FullDisk : public ::testing::Test {
 protected:
  // Declared first, because the two paths below are built from it. It is also destroyed after
  // TearDown has run, so the disk is unmounted before the folder is deleted.
  ScratchFolder scratch;
  fs::path data = scratch.path() / "data";
  fs::path filler = data / "filler";

  void SetUp() override {
    std::string why;
    // Where the system doesn't allow private mounts the test is skipped, not failed.
    if (!enterPrivateMounts(why)) GTEST_SKIP() << why;
    fs::create_directories(data);
    ASSERT_TRUE(mountSmallDisk(data, kDiskBytes, why)) << why;
  }
  void TearDown() override {
    std::string why;
    // GoogleTest also calls this after a skipped SetUp, when no disk is mounted, so the result is
    // not checked.
    unmount(data, why);
  }

  // A first run that saves some progress and ends well.
  void saveProgress() {
    // A failed ASSERT in here leaves only this method, and the test that called it runs on.
    GameProcess game;
    ASSERT_TRUE(game.start(data));
    for (const char* line : {"ads fill off", "call DataStorage.Cash 500", "call DataStorage.Stars 5 3",
                             "call DataStorage.VehicleStatus 4 1", "frames 1"})
      ASSERT_FALSE(game.run(line).contains("error")) << line;
    // A game that died gives null replies, which contain no "error" and pass the loop above. The
    // exit code is what catches it.
    ASSERT_EQ(game.finish(), 0) << game.errors();
  }

  static nlohmann::json value(GameProcess& game, const std::string& call) {
    const nlohmann::json r = game.run("call DataStorage." + call);
    // Without a result the whole reply is returned, so a failed comparison prints what the game
    // said instead.
    return r.contains("result") ? r["result"] : r;
  }
  static std::string notice(GameProcess& game) {
    const nlohmann::json r = game.run("get PlatformNotice.text");
    return r.contains("value") && r["value"].is_string() ? r["value"].get<std::string>() : "no notice";
  }
  bool anythingSetAside() const {
    // Looks only at the top level of the data folder.
    for (const auto& e : fs::directory_iterator(data))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
    return false;
  }
};

TEST_F(FullDisk, ProgressWonWhileTheDiskIsFullIsSavedOnceThereIsRoom) {
  saveProgress();
  GameProcess game;
  ASSERT_TRUE(game.start(data));
  game.run("ads fill off");
  // The disk is filled with the game already running, so it started normally and meets the full
  // disk at its next save.
  ASSERT_GT(fillDisk(filler), 0u);
  game.run("call DataStorage.Cash 900");
  game.run("call DataStorage.Stars 6 2");
  game.run("frames 2");
  EXPECT_EQ(value(game, "Cash"), 900) << "the game plays on with what was won";
  EXPECT_NE(notice(game).find("disk is full"), std::string::npos) << notice(game);

  fs::remove(filler);
  // No new value is set after room is made: the game has to retry the save that failed by itself.
  game.run("frames 2");
  EXPECT_NE(notice(game).find("saved again"), std::string::npos) << notice(game);
  ASSERT_EQ(game.finish(), 0) << game.errors();

  // A fresh process has only the files to read from, so these values prove what reached the disk.
  // Stars 5 and VehicleStatus 4 come from the first run.
  ASSERT_TRUE(game.start(data));
  EXPECT_EQ(value(game, "Cash"), 900);
  EXPECT_EQ(value(game, "Stars 6"), 2);
  EXPECT_EQ(value(game, "Stars 5"), 3);
  EXPECT_EQ(value(game, "VehicleStatus 4"), 1);
  EXPECT_EQ(game.finish(), 0);
  EXPECT_FALSE(anythingSetAside());
}

TEST_F(FullDisk, AGameStartedOnAFullDiskKeepsTheSavedProgress) {
  saveProgress();
  // Filled before the start this time, so loading and the first save both happen without room.
  ASSERT_GT(fillDisk(filler), 0u);
  GameProcess game;
  ASSERT_TRUE(game.start(data));
  game.run("ads fill off");
  game.run("frames 1");
  EXPECT_EQ(value(game, "Cash"), 500) << "the saved progress is there to play with";
  EXPECT_EQ(value(game, "VehicleStatus 4"), 1);
  EXPECT_NE(notice(game).find("disk is full"), std::string::npos) << notice(game);
  game.run("call DataStorage.Cash 650");
  game.run("frames 2");

  fs::remove(filler);
  game.run("frames 2");
  ASSERT_EQ(game.finish(), 0) << game.errors();
  // The game could read its files but not write them, and must not take that for a broken save.
  EXPECT_FALSE(anythingSetAside()) << "a full disk is no damage";

  ASSERT_TRUE(game.start(data));
  EXPECT_EQ(value(game, "Cash"), 650) << "won on the full disk, saved when room was made";
  EXPECT_EQ(value(game, "Stars 5"), 3);
  EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace bd::test
