// SPDX-License-Identifier: Apache-2.0
// Every key the game keeps is part of the progress file: a player's way through the game (the
// consent, the welcome cash, a daily prize, the settings, the selection screens, a level won and
// its reward doubled, the next level's garage) writes no key that an export would leave out or
// an import refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One command per line, run in order: a press needs the screen opened by the steps before it, and
// the "until" lines wait for a scene or for an advert to end. Several steps exist for a key
// checked at the end; HandbrakeKey1 followed by B, for example, yields KeyBinding.Handbrake.1. The
// export comes last so that it sees everything written on the way.
constexpr const char* kWay = R"(device date 2026-03-02
frames 2
wait 1
press UserConsent/ConsentPanel/Ok
until scene == "MainMenu" within 10
wait 1
press Welcome/WelcomeBox/CollectButton
frames 2
until state.advert == "" within 20
press Calendar/CalendarPanel/CalendarBox/ClaimButton
press Calendar/CalendarPanel/CalendarBox/CloseButton
frames 2
press Canvas/MainMenuPanal/SettingsButton
key RightArrow RightArrow
press Canvas/SettingsPanal/InputWheel
press Canvas/SettingsPanal/FullScreenToggle
press Canvas/SettingsPanal/GameplayButton
press Canvas/GameplayPage/OneThumbToggle
press Canvas/GameplayPage/Back
press Canvas/SettingsPanal/KeysButton
press Canvas/KeysPage/HandbrakeKey1
key B
press Canvas/KeysPage/Back
press Canvas/SettingsPanal/Back
press Canvas/MainMenuPanal/PlayButton
until scene == "ModeSelection" within 2
until state.advert == "" within 20
frames 2
press Canvas/Next
frames 2
press "Canvas/Levels/LevelsView0/Viewport/Content/Level 1"
frames 2
press Canvas/Next
frames 2
press Canvas/Difficulty/Easy
frames 1
press Canvas/Places/Day
press Canvas/Next
until scene == "GamePlay" within 10
until state.advert == "" within 20
press Canvas/StartPanel/StartButton
drive gas=1
wait 3
call MainScript.OnLevelComplete 1
wait 4
call MainScript.DoubleReward
call LevelCompleteUI.OpenCompleteButtons
call LevelCompleteUI.ButtonPress "Next"
frames 2
until state.advert == "" within 20
frames 2
progress export {file}
)";

TEST(ProgressKeys, EveryKeyTheGameKeepsOnAPlayersWayIsPartOfTheProgress) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("keys-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string script = kWay;
  // 6 is the length of "{file}". The placeholder has to stay in the script: without it find
  // returns npos and replace throws.
  script.replace(script.find("{file}"), 6, (dir / "all.json").string());
  std::ofstream(dir / "way.txt") << script;
  // The single quotes let paths with spaces through the shell. Errors are sent to the same file as
  // the replies, so a failure shows both.
  const std::string cmd = "'" + std::string(BD_GAME_BINARY) + "' --headless --data-dir '" + (dir / "data").string() +
                          "' --fresh --script '" + (dir / "way.txt").string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream replies(dir / "out.txt");
  std::stringstream r;
  r << replies.rdbuf();
  // system returns a wait status, not the exit code, so a crash and a nonzero exit are told apart
  // from success here. The message shows the last 3000 characters: output of 5000 starts at 2000,
  // shorter output at 0, as the unsigned subtraction would wrap.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.str().substr(r.str().size() > 3000 ? r.str().size() - 3000 : 0);
  ASSERT_TRUE(fs::is_regular_file(dir / "all.json"));

  std::ifstream log(dir / "data" / "busdrive.log");
  std::string line;
  std::vector<std::string> left;
  // The game's log names the keys that were left out, found by this wording; the phrase must match
  // what the game logs.
  while (std::getline(log, line))
    if (line.find("is not part of the progress") != std::string::npos) left.push_back(line);
  EXPECT_TRUE(left.empty()) << left.size() << " keys left out, the first: " << (left.empty() ? "" : left.front());

  std::ifstream exported(dir / "all.json");
  std::stringstream e;
  e << exported.rdbuf();
  // Proves that the walk got as far as writing these keys, since a run that stored little would
  // leave nothing out either. The quotes make each search match a whole name, not part of a longer
  // one.
  for (const char* key : {"\"Cash\"", "\"UserConsent\"", "\"initReward\"", "\"DailyCalendar.Claimed\"", "\"FullScreen\"",
                          "\"DrivingInput\"", "\"OneThumbDriving\"", "\"KeyBinding.Handbrake.1\"", "\"SimpleMode\"",
                          "\"CurrentDifficulty\"", "\"Stars 5\"", "\"BestTime 5 Easy\"", "\"Comp\""})
    EXPECT_NE(e.str().find(key), std::string::npos) << key;
  // A failed ASSERT above returns before this, so the script, the output and the log stay on disk
  // to be read.
  fs::remove_all(dir);
}

}  // namespace
