// SPDX-License-Identifier: Apache-2.0
// The extras at the command line and in the window: `busdrive --export FILE` and `--import FILE`
// through the real program, and where the screenshot key writes its pictures.
#include "app/screenshot_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bd {
namespace {

namespace fs = std::filesystem;

// Runs the built game as a child process and checks its exit code, its output and the files it
// leaves, then tests in-process where screenshots go. Runs within one test share a data folder, so
// progress stored by one run is there for the next, and the folder is removed when the test ends.
// Each run replaces the captured output, so a check on it must come before the next run. The
// screenshot tests change environment variables through a guard that puts the old values back.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep test processes running side by side out of each other's
    // folders.
    dir = fs::path(::testing::TempDir()) / ("cli-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs the game with these arguments; its exit code, with what it wrote kept in `out`.
  int run(const std::string& args) {
    // The paths are quoted for the shell here, but args goes in as it is, so callers quote their
    // own file names.
    const std::string cmd = "'" + std::string(BD_GAME_BINARY) + "' --data-dir '" + (dir / "data").string() + "' " + args +
                            " >'" + (dir / "out.txt").string() + "' 2>&1";
    // system() waits for the game to end, so the output file is complete when it is read below.
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    // A game ended by a signal has no exit code; -1 then matches none of the codes 0, 1 and 2 that
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A headless run that reads one stored value.
  std::string pref(const std::string& key) {
    // The unnamed stream closes at the end of this statement, so the script is on disk before the
    // game starts.
    std::ofstream(dir / "read.txt") << "pref get " << key << "\n";
    run("--headless --script '" + (dir / "read.txt").string() + "'");
    return out;
  }
  fs::path dir;
  std::string out;
};

TEST_F(CommandLine, ExportAndImportCarryTheProgressAndADamagedFileChangesNothing) {
  std::ofstream(dir / "set.txt") << "pref set Cash int 3210\npref set \"Stars 6\" int 3\n";
  ASSERT_EQ(run("--headless --script '" + (dir / "set.txt").string() + "'"), 0) << out;

  ASSERT_EQ(run("--export '" + (dir / "mine.json").string() + "'"), 0) << out;
  EXPECT_NE(out.find("Progress saved to"), std::string::npos) << out;
  std::ifstream saved(dir / "mine.json");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_NE(text.str().find("\"format\": \"busdrive-progress\""), std::string::npos);
  EXPECT_NE(text.str().find("\"Stars 6\""), std::string::npos);

  // Half of a valid export breaks off in the middle, so it cannot parse as JSON.
  std::ofstream(dir / "damaged.json") << text.str().substr(0, text.str().size() / 2);
  EXPECT_EQ(run("--import '" + (dir / "damaged.json").string() + "'"), 1);
  EXPECT_NE(out.find("was not imported, nothing changed: the file is not JSON"), std::string::npos) << out;
  EXPECT_NE(pref("Cash").find("3210"), std::string::npos) << out;

  // Cash is moved to 10 first, so that 3210 read afterwards can only come from the import.
  std::ofstream(dir / "set.txt") << "pref set Cash int 10\n";
  ASSERT_EQ(run("--headless --script '" + (dir / "set.txt").string() + "'"), 0) << out;
  ASSERT_EQ(run("--import '" + (dir / "mine.json").string() + "'"), 0) << out;
  EXPECT_NE(out.find("the previous progress is kept in backup-"), std::string::npos) << out;
  EXPECT_NE(pref("Cash").find("3210"), std::string::npos) << out;
  int backups = 0;
  // The comparison adds 0 or 1 per file. Two imports ran, yet one backup is expected, so the
  // damaged file must not have caused one.
  for (const auto& e : fs::directory_iterator(dir / "data" / "saves")) backups += e.path().filename().string().starts_with("backup-");
  EXPECT_EQ(backups, 1);
}

TEST_F(CommandLine, ExportAndImportGoOneAtATimeAndNeedAFile) {
  // Exit code 2 stands for wrong arguments, 1 for a well-formed request that failed, such as the
  // missing file below.
  EXPECT_EQ(run("--export a.json --import b.json"), 2);
  EXPECT_NE(out.find("one at a time"), std::string::npos) << out;
  EXPECT_EQ(run("--import"), 2);
  EXPECT_EQ(run("--import '" + (dir / "missing.json").string() + "'"), 1);
  EXPECT_NE(out.find("there is no progress file"), std::string::npos) << out;
}

// Sets an environment variable for the test's length.
class Env {
 public:
  Env(const char* name, const char* value) : m_name(name) {
    // The old value is copied into a string because setenv may change or free the storage that
    // getenv points to.
    if (const char* v = std::getenv(name)) m_old = v;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~Env() {
    // A variable that was not set before is removed again, not left as an empty string.
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  // Just the pointer is kept, so the name must outlive the guard; the string literals used here
  // do.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(ScreenshotFolder, IsThePicturesFolderOfTheUser) {
  {
    Env xdg("XDG_PICTURES_DIR", "/srv/pictures"), home("HOME", "/home/player");
    EXPECT_EQ(picturesFolder(), fs::path("/srv/pictures"));
  }
  {
    Env xdg("XDG_PICTURES_DIR", "relative/pictures"), home("HOME", "/home/player");
    EXPECT_EQ(picturesFolder(), fs::path("/home/player/Pictures")) << "only an absolute folder is taken";
  }
  {
    Env xdg("XDG_PICTURES_DIR", nullptr), home("HOME", "/home/player");
    EXPECT_EQ(picturesFolder(), fs::path("/home/player/Pictures"));
  }
  {
    // An empty XDG_PICTURES_DIR counts as not set, and without HOME there is nothing to fall back
    // on, so the result is an empty path.
    Env xdg("XDG_PICTURES_DIR", ""), home("HOME", nullptr);
    EXPECT_TRUE(picturesFolder().empty());
  }
}

TEST(ScreenshotFolder, IsMadeWhenMissingAndNoPictureIsWrittenOver) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("shots-" + std::to_string(::getpid())) / "Pictures";
  fs::remove_all(folder.parent_path());
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 5 mean June 2024, as in the expected
  // name.
  t.tm_year = 124;
  t.tm_mon = 5;
  t.tm_mday = 1;
  t.tm_hour = 18;
  t.tm_min = 30;
  t.tm_sec = 5;
  const fs::path first = nextScreenshotFile(folder, t);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(first.filename(), "busdrive-20240601-183005.png");
  // Writing the file takes the name, so the next call for the same second has to move on to "-2".
  std::ofstream(first) << "taken";
  EXPECT_EQ(nextScreenshotFile(folder, t).filename(), "busdrive-20240601-183005-2.png");
  // A folder that cannot be made gives no file.
  std::ofstream(folder.parent_path() / "file") << "x";
  // A regular file stands where a parent folder would be needed, so creating the folder fails.
  EXPECT_TRUE(nextScreenshotFile(folder.parent_path() / "file" / "Pictures", t).empty());
  EXPECT_TRUE(nextScreenshotFile({}, t).empty());
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace bd
