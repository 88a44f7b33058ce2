// SPDX-License-Identifier: Apache-2.0
// The progress file: the whole progress goes out and comes back the same; an import is checked
// whole before anything is replaced, keeps the progress it replaces as a backup, and leaves the
// keys that are no part of the progress alone.
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "progress/progress_file.h"
#include "progress/progress_transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bd {
namespace {

namespace fs = std::filesystem;

// Gives each test a data folder of its own and a reset settings store. The store is one instance
// shared by the whole test process, so it is reset both before and after a test; otherwise one
// test's values would show up in the next one's comparisons.
class ProgressFile : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsStore::instance().resetForTests();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep tests that run side by side out of each other's folders. A
    // table test's name contains a slash, as in "IsRefusedWholeAndChangesNothing/empty", so its
    // path is one level deeper; create_directories makes both levels.
    data = fs::path(::testing::TempDir()) / ("progress-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    Device::setDataDirectory(data);
  }
  void TearDown() override {
    SettingsStore::instance().resetForTests();
    // The device lets go of the folder before it is deleted, so nothing is pointed at a path that
    // is gone.
    Device::setDataDirectory({});
    fs::remove_all(data);
  }
  SettingsStore& store() { return SettingsStore::instance(); }
  // A player some way into the game.
  void somePlayer() {
    // The values mix ints, floats and strings and must all lie within what an import accepts, or
    // the tests that export this player and load the file again would be refused. Cash is 1250
    // here, the number later tests look for.
    store().setInt("Cash", 1250);
    store().setInt("Level", 4);
    store().setInt("Stars 9", 3);
    store().setInt("Bus 3", 1);
    store().setFloat("Music", 0.3f);
    store().setString("SimpleMode", "true");
    store().setString("CurrentDifficulty", "Hard");
    store().setString("isUnlockedHard", "true");
    store().setInt("EnvNight", 1);
    store().setInt("EnvSpaceAdsCount", 2);
    store().setFloat("BestTime 7 Hard", 95.5f);
    store().setString("KeyBinding.Gas.0", "Q");
    // An empty string is a stored value, not a missing key: the slot has no key bound. It has to
    // survive the round trip as a present entry.
    store().setString("KeyBinding.Handbrake.1", "");
    store().setInt("HudScale", 125);
    store().setString("DailyCalendar.Date", "2024-06-01");
    store().setString("ServicesServer", "http://127.0.0.1:9");  // a developer's setting, no progress
  }
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = data / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the path is returned.
    std::ofstream(p) << text;
    return p;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path data;
};

TEST_F(ProgressFile, TheWholeProgressGoesOutAndComesBackTheSame) {
  somePlayer();
  const auto before = store().entries();
  // The folder "out" does not exist yet, so the export has to make it.
  const fs::path file = data / "out" / "progress.json";
  const auto out = progress_transfer::exportTo(file);
  ASSERT_TRUE(out.ok) << out.message;
  // The store also holds the one key that is no progress, hence one less than the entries: 16 keys
  // set by somePlayer give 15 values.
  EXPECT_EQ(out.values, static_cast<int>(before.size()) - 1) << "all but the services server";
  EXPECT_EQ(read(file).find("ServicesServer"), std::string::npos);

  // The store is emptied and given a different Cash, so a match afterwards can come from the file
  // alone and shows that existing values are overwritten.
  store().deleteAll();
  store().setInt("Cash", 5);
  const auto in = progress_transfer::importFrom(file);
  ASSERT_TRUE(in.ok) << in.message;
  auto after = store().entries();
  // The file never held this key, so it is dropped from both sides before comparing. What remains
  // is compared as a whole: a lost key, an extra key or a changed value each fail.
  std::erase_if(after, [](const auto& e) { return e.first == "ServicesServer"; });
  auto expected = before;
  std::erase_if(expected, [](const auto& e) { return e.first == "ServicesServer"; });
  EXPECT_EQ(after, expected);
}

TEST_F(ProgressFile, AnImportKeepsWhatItReplacesAsABackupAndLeavesOtherKeysAlone) {
  somePlayer();
  const fs::path file = data / "progress.json";
  ASSERT_TRUE(progress_transfer::exportTo(file).ok);
  // The store now differs from the file in two ways: a changed value (99999 against 1250) and a
  // key the file lacks. The first must be overwritten, the second removed.
  store().setInt("Cash", 99999);  // progress made since the export
  store().setInt("Stars 14", 3);

  const auto in = progress_transfer::importFrom(file);
  ASSERT_TRUE(in.ok) << in.message;
  EXPECT_EQ(store().getInt("Cash"), 1250);
  EXPECT_FALSE(store().hasKey("Stars 14")) << "the imported progress is the whole progress";
  EXPECT_EQ(store().getString("ServicesServer"), "http://127.0.0.1:9") << "no part of the progress: left alone";
  // The backup holds the progress as it was just before.
  ASSERT_TRUE(fs::is_regular_file(in.backup)) << in.backup;
  // Backups go to "saves" in the data directory, not beside the imported file.
  EXPECT_EQ(in.backup.parent_path(), data / "saves");
  std::string error;
  // The inner read is the fixture's and loads the text; the outer one parses it by the rules of an
  // import. A backup is thus itself a valid progress file that can be loaded to go back.
  const auto kept = progress_file::read(read(in.backup), error);
  ASSERT_TRUE(kept) << error;
  // 99999 is the value from before the import. Finding 1250 here would mean the backup was taken
  // after the replacement.
  EXPECT_NE(std::find(kept->begin(), kept->end(), progress_file::Values::value_type{"Cash", 99999}), kept->end());
  EXPECT_NE(std::find(kept->begin(), kept->end(), progress_file::Values::value_type{"Stars 14", 3}), kept->end());
  // A second import the same second does not overwrite the first backup.
  const auto again = progress_transfer::importFrom(file);
  ASSERT_TRUE(again.ok);
  EXPECT_NE(again.backup, in.backup);
  EXPECT_TRUE(fs::is_regular_file(in.backup));
}

TEST_F(ProgressFile, ImportsKeepTheLastTwentyBackups) {
  somePlayer();
  const fs::path file = data / "progress.json";
  ASSERT_TRUE(progress_transfer::exportTo(file).ok);
  std::vector<fs::path> made;
  // Five more imports than are kept. They follow each other so quickly that many fall in the same
  // second, so the names must stay distinct and the pruning must still tell old from new.
  for (int i = 0; i < 25; ++i) {
    const auto in = progress_transfer::importFrom(file);
    ASSERT_TRUE(in.ok) << in.message;
    made.push_back(in.backup);
  }
  int left = 0;
  // starts_with gives a bool that adds 0 or 1, so files with other names in the folder do not
  // count.
  for (const auto& e : fs::directory_iterator(data / "saves")) left += e.path().filename().string().starts_with("backup-");
  EXPECT_EQ(left, 20);
  EXPECT_TRUE(fs::is_regular_file(made.back())) << "the newest backup stays";
}

// One row of the table of refused files. "what" labels failures and also becomes the test's name,
// so it must be unique; "fault" is searched for in the message, so rewording a refusal means
// changing its rows too.
struct BadFile {
  const char* what;
  std::string text;
  const char* fault;  // a part of the refusal
};

// Wraps values in a well-formed file, so a row is wrong in just the one place it means to test.
// file("") gives a valid header with empty values; passing another head spoils the header instead.
std::string file(const std::string& values, const std::string& head = R"("format": "busdrive-progress", "version": 1)") {
  return "{" + head + ", \"values\": {" + values + "}}";
}

// ProgressFile already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DamagedProgress : public ProgressFile, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DamagedProgress, IsRefusedWholeAndChangesNothing) {
  somePlayer();
  const auto before = store().entries();
  const fs::path p = write("bad.json", GetParam().text);
  const auto r = progress_transfer::importFrom(p);
  EXPECT_FALSE(r.ok) << GetParam().what;
  EXPECT_NE(r.message.find(GetParam().fault), std::string::npos) << GetParam().what << ": " << r.message;
  EXPECT_EQ(store().entries(), before) << GetParam().what;
  // The file is checked before the backup is made. The bad file lies directly in the data folder,
  // so "saves" can exist only if the import created it.
  EXPECT_FALSE(fs::exists(data / "saves")) << "no backup is made for a file that is not used";
}

// Some rows sit on particular edges. The cut at 60 characters ends inside the key "Cash".
// 4294967296 is 2^32, which would become an acceptable 0 if it were narrowed to 32 bits before the
// range check. 1e300 is a valid double but beyond a float. In the last row good values stand
// before and after the bad one, so applying values while reading would leave Cash at 100 and fail
// the comparison.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedProgress,
    ::testing::Values(
        BadFile{"empty", "", "not JSON"},
        BadFile{"not JSON", "Cash=100", "not JSON"},
        BadFile{"cut short", file(R"("Cash": {"int": 100})").substr(0, 60), "not JSON"},
        BadFile{"a list", "[1, 2]", "not a progress file"},
        BadFile{"another format", file("", R"("format": "savegame", "version": 1)"), "not a progress file"},
        BadFile{"no format", file("", R"("version": 1)"), "not a progress file"},
        BadFile{"another version", file("", R"("format": "busdrive-progress", "version": 2)"), "version"},
        BadFile{"a version in words", file("", R"("format": "busdrive-progress", "version": "1")"), "version"},
        BadFile{"an unknown member", file("", R"("format": "busdrive-progress", "version": 1, "cheat": true)"), "unknown member"},
        BadFile{"no values", R"({"format": "busdrive-progress", "version": 1})", "no \"values\""},
        BadFile{"an unknown key", file(R"("Cash": {"int": 100}, "GodMode": {"int": 1})"), "values/GodMode is not part"},
        BadFile{"a key with a leading zero", file(R"("Stars 07": {"int": 3})"), "values/Stars 07 is not part"},
        BadFile{"a level beyond the list", file(R"("Stars 15": {"int": 3})"), "values/Stars 15"},
        BadFile{"cash of the wrong type", file(R"("Cash": {"string": "lots"})"), "values/Cash should be an int"},
        BadFile{"a bare number", file(R"("Cash": 100)"), "values/Cash is not {"},
        BadFile{"two types", file(R"("Cash": {"int": 1, "float": 1})"), "values/Cash is not {"},
        BadFile{"an unknown type", file(R"("Cash": {"bigint": 1})"), "unknown type"},
        BadFile{"negative cash", file(R"("Cash": {"int": -50})"), "values/Cash is -50"},
        BadFile{"cash beyond an int", file(R"("Cash": {"int": 4294967296})"), "fits an int"},
        BadFile{"a fraction for an int", file(R"("Cash": {"int": 1.5})"), "whole number"},
        BadFile{"stars out of range", file(R"("Stars 3": {"int": 4})"), "values/Stars 3 is 4"},
        BadFile{"a volume above one", file(R"("Music": {"float": 1.5})"), "values/Music"},
        BadFile{"a float too large", file(R"("Sound": {"float": 1e300})"), "fits a float"},
        BadFile{"a difficulty not on the list", file(R"("CurrentDifficulty": {"string": "Insane"})"), "CurrentDifficulty"},
        BadFile{"a mode in other words", file(R"("SimpleMode": {"string": "yes"})"), "SimpleMode"},
        BadFile{"a date that is none", file(R"("DailyCalendar.Date": {"string": "2024-13-01"})"), "not a date"},
        BadFile{"a best time of nothing", file(R"("BestTime 5 Easy": {"float": 0})"), "BestTime 5 Easy"},
        BadFile{"a best time of another class", file(R"("BestTime 5 Expert": {"float": 10})"), "not part"},
        BadFile{"a driving key that is a menu key", file(R"("KeyBinding.Gas.0": {"string": "Escape"})"), "driving keys"},
        BadFile{"a driving key that is no key", file(R"("KeyBinding.Gas.0": {"string": "Banana"})"), "driving keys"},
        BadFile{"a third key slot", file(R"("KeyBinding.Gas.2": {"string": "Q"})"), "not part"},
        BadFile{"a HUD scale out of range", file(R"("HudScale": {"int": 300})"), "HudScale is 300"},
        BadFile{"a string too long", file(R"("CurrentDifficulty": {"string": ")" + std::string(300, 'a') + "\"}"), "at most 256"},
        BadFile{"nested too deep", std::string(50, '[') + std::string(50, ']'), "nests deeper"},
        BadFile{"one bad value among good ones",
                file(R"("Cash": {"int": 100}, "Level": {"int": 3}, "Level2": {"int": 9}, "Music": {"float": 0.2})"),
                "values/Level2 is 9"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter name, so "a bare
      // number" becomes "a_bare_number". The cast is needed because isalnum is undefined for
      // negative char values.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(ProgressFile, AFileThatIsTooLargeOrMissingIsNotRead) {
  somePlayer();
  const auto before = store().entries();
  EXPECT_FALSE(progress_transfer::importFrom(data / "nowhere.json").ok);
  // Spaces after the closing brace are legal JSON, so size is the one reason to refuse this file:
  // it is over the limit by the 59 characters of file("").
  const fs::path big = write("big.json", file("") + std::string(progress_file::kMaxFileBytes, ' '));
  const auto r = progress_transfer::importFrom(big);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("too large"), std::string::npos) << r.message;
  EXPECT_FALSE(progress_transfer::importFrom(data).ok) << "a folder is no file";
  EXPECT_EQ(store().entries(), before);
}

TEST_F(ProgressFile, WithoutABackupNothingIsReplaced) {
  somePlayer();
  ASSERT_TRUE(progress_transfer::exportTo(data / "progress.json").ok);
  store().setInt("Cash", 7);
  // The saves folder cannot be made: a file stands where it would be.
  std::ofstream(data / "saves") << "in the way";
  // The file itself is good, so the refusal comes from the backup step alone. Cash is 7 in the
  // store and 1250 in the file, which shows whether anything was replaced.
  const auto r = progress_transfer::importFrom(data / "progress.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("backup"), std::string::npos) << r.message;
  EXPECT_EQ(store().getInt("Cash"), 7);
}

TEST_F(ProgressFile, AnExportThatCannotBeWrittenSaysSo) {
  somePlayer();
  std::ofstream(data / "blocker") << "a file, not a folder";
  // A path that runs through a regular file cannot be created whatever the user's permissions, so
  // this also fails when the tests run as root. The failure must come back as a result with a
  // message.
  const auto r = progress_transfer::exportTo(data / "blocker" / "progress.json");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.message.find("could not be written"), std::string::npos) << r.message;
}

}  // namespace
}  // namespace bd
