// SPDX-License-Identifier: Apache-2.0
// The level complete panel on the real gameplay scene: the count-up labels, the double reward, the
// rating prompt at its levels and the rating panel.
#include "gameplay_fixture.h"

#include "ads/ad_plugin.h"
#include "ads/rewarded_video.h"

#include <cstdlib>

namespace bd::test {
namespace {

struct SumCase {
  const char* text;
  int sum;
};

class SumTest : public ::testing::TestWithParam<SumCase> {};

// Each unbroken run of digits counts as one number and every other character only separates. A
// thousands comma therefore splits an amount, 1 + 250 = 251, and a minus sign is dropped.
TEST_P(SumTest, LabelsCountUpToTheSumOfTheirNumbers) { EXPECT_EQ(sumOfNumbers(GetParam().text), GetParam().sum); }

// The last two rows hold the limits: a number too large for an int adds nothing, which leaves 3,
// and a sum already at the largest int stays there instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Texts, SumTest,
                         ::testing::Values(SumCase{"250$", 250}, SumCase{"1,250$", 251}, SumCase{"", 0},
                                           SumCase{"No cash", 0}, SumCase{"12a34", 46}, SumCase{"-5$", 5},
                                           SumCase{"007", 7}, SumCase{"99999999999$ 3", 3},
                                           SumCase{"2147483647 1", 2147483647}));

class CompletePanelTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    // A known balance lets the totals be traced: level 5 pays 250 and gives 1250, level 6 pays 300
    // and gives 1300.
    DataStorage::Cash(1000);
  }
  // Completes the level and plays on until the panel's reward label has finished counting.
  void completeAndCount(int level) {
    loadLevel(level);
    start();
    frames(2);
    main().OnLevelComplete(1);
    reward = main().GameThings[static_cast<std::size_t>(level)].RewardCash;
    // Looked up after loadLevel, since these objects belong to the scene it loads. Take them again
    // after any further load.
    rewardCount = object("CashText").getBehaviour<CashIncrement>();
    totalCount = object("TotalCash").getBehaviour<CashIncrement>();
    // At 60 frames a second this allows 5 s, enough for the 1 s delay before the panel and a count
    // of about a second. The limit stops a count that never ends from hanging the test.
    for (int i = 0; i < 300; ++i) {
      frames(1);
      // Completion writes the final amount into the label at once, before the panel opens.
      // Recording from the first frame would put 250$ at the front of the list and hide the count
      // from zero.
      if (shown("LevelCompleteScreen")) {
        const std::string t = textOf("CashText");
        // Only changes are kept, so the size of the list is the number of steps the player sees
        // and not the number of frames.
        if (!t.empty() && (labels.empty() || labels.back() != t)) labels.push_back(t);
      }
      // The text alone would match before the count had begun, for the same reason, so the counter
      // itself must have arrived as well.
      if (rewardCount->shown() == reward && textOf("CashText") == std::to_string(reward) + "$") break;
    }
  }
  // Gives the panel an advert facade, as scene 0 does in the game.
  static void addAdFacade() { SceneObject::create("AdPlugin")->addBehaviour<AdPlugin>(); }
  // atoi stops at the first character that is not a digit, so 250$ reads as 250. An empty label
  // reads as 0.
  static int amount(const std::string& label) { return std::atoi(label.c_str()); }

  int reward = 0;
  CashIncrement* rewardCount = nullptr;
  CashIncrement* totalCount = nullptr;
  std::vector<std::string> labels;
};

TEST_F(CompletePanelTest, AmountsCountUpFromZero) {
  completeAndCount(5);
  ASSERT_EQ(reward, 250);
  ASSERT_GE(labels.size(), 10u) << "the count takes about a second";
  for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_GE(amount(labels[i]), amount(labels[i - 1])) << labels[i];
  // A tenth of the reward. A count that began anywhere but near zero would miss this on its first
  // recorded step.
  EXPECT_LE(amount(labels.front()), 25);
  EXPECT_EQ(labels.back(), "250$");
  // The helper waits for the reward label alone, so the total gets a few more frames to settle.
  frames(5);
  EXPECT_EQ(textOf("TotalCash"), "1250$");
  EXPECT_EQ(rewardCount->target(), 250);
  EXPECT_EQ(totalCount->target(), 1250);
  EXPECT_TRUE(shown("CompleteScreen"));
  EXPECT_TRUE(shown("LCTimeText"));
}

TEST_F(CompletePanelTest, WithoutAnAdvertFacadeTheButtonsFollowAtOnce) {
  completeAndCount(5);
  frames(2);
  EXPECT_TRUE(shown("Buttons"));
  EXPECT_FALSE(shown("DoubleReward"));
  EXPECT_TRUE(shown("CompleteScreen"));
}

TEST_F(CompletePanelTest, DoubleRewardPaysTheRewardTwiceInTotal) {
  // The facade is what brings up the offer: without it the buttons follow at once, as the test
  // above shows. It has to exist before the count ends.
  addAdFacade();
  completeAndCount(5);
  // The first 250 is paid on completion; the labels only display it. The double therefore adds one
  // more reward and not two.
  EXPECT_EQ(DataStorage::Cash(), 1250);
  // The end of the reward count offers the double one second later.
  seconds(0.9f);
  // Checks at 0.9 s and 1.1 s enclose the one second delay without depending on the exact frame.
  EXPECT_FALSE(shown("DoubleReward"));
  seconds(0.2f);
  EXPECT_TRUE(shown("DoubleReward"));
  EXPECT_FALSE(shown("CompleteScreen"));
  EXPECT_FALSE(shown("Buttons"));

  // The video's reward, as the advert grants it.
  auto* video = object("DoubleVideoButton").getBehaviour<RewardedVideo>();
  ASSERT_NE(video, nullptr);
  // Called directly, so no advert has to play. This is the step that pays and closes the offer.
  video->GiveReward();
  EXPECT_EQ(DataStorage::Cash(), 1500) << "1000 + 250 + 250";
  EXPECT_FALSE(shown("DoubleReward"));
  EXPECT_TRUE(shown("CompleteScreen"));
  EXPECT_TRUE(shown("Buttons"));
  EXPECT_TRUE(rewardCount->Reward);
  std::vector<int> seen;
  for (int i = 0; i < 120; ++i) {
    frames(1);
    seen.push_back(amount(textOf("CashText")));
  }
  // A count that went on from the amount already shown would start at 250 or more.
  EXPECT_LT(seen.front(), 100) << "the reward label counts again from 0";
  EXPECT_EQ(textOf("CashText"), "500$");
  EXPECT_EQ(textOf("TotalCash"), "1500$");
  // A reward count runs no completion action: the offer does not open again.
  seconds(1.5f);
  // The wait is longer than the one second after which the first count made its offer, so a second
  // offer would be up by now.
  EXPECT_FALSE(shown("DoubleReward"));
  EXPECT_TRUE(shown("Buttons"));
  EXPECT_EQ(DataStorage::Cash(), 1500);
}

TEST_F(CompletePanelTest, DecliningTheDoubleShowsTheButtons) {
  addAdFacade();
  completeAndCount(6);
  seconds(1.1f);
  ASSERT_TRUE(press("DoubleNoThanksButton"));
  EXPECT_FALSE(shown("DoubleReward"));
  EXPECT_TRUE(shown("Buttons"));
  EXPECT_TRUE(shown("CompleteScreen"));
  EXPECT_EQ(DataStorage::Cash(), 1300);
}

struct RatingCase {
  int mode;
  int level;
  int rated;        // "Rate_Us"
  bool prompt;      // the rating panel opens instead of the next scene
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class RatingLevelTest : public CompletePanelTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingLevelTest, NextOpensTheRatingPanelAtItsLevels) {
  const RatingCase& c = GetParam();
  chooseMode(c.mode);
  DataStorage::Rating(c.rated);
  completeAndCount(c.level);
  frames(2);
  ASSERT_TRUE(press("NextButton"));
  frames(1);
  if (c.prompt) {
    EXPECT_EQ(sceneName(), "GamePlay");
    EXPECT_TRUE(shown("RateUsScreen"));
    EXPECT_FALSE(shown("CompleteScreen"));
    EXPECT_TRUE(shown("StarsObj"));
    EXPECT_FALSE(shown("RateusB"));
    EXPECT_FALSE(shown("ThankYouNote"));
  } else {
    // Levels 6 and 9 end a group and lead to EnvSelection. Of the rows below that do not prompt,
    // only level 9 takes this branch.
    EXPECT_EQ(sceneName(), (c.level == 6 || c.level == 9) ? "EnvSelection" : "Selection");
    EXPECT_EQ(DataStorage::current_level, c.level + 1);
  }
}

// GoogleTest finds this through the namespace of RatingCase, so keep the two together. Without it
// a failing case is printed as raw bytes.
void PrintTo(const RatingCase& c, std::ostream* os) {
  *os << "mode " << c.mode << " level " << c.level << " Rate_Us " << c.rated;
}

// The prompt needs both a listed level, 8 or 12 in mode 0 and 3 in mode 1, and no stored rating.
// Rows that differ only in the third value show that a rating switches it off.
INSTANTIATE_TEST_SUITE_P(Levels, RatingLevelTest,
                         ::testing::Values(RatingCase{0, 8, 0, true}, RatingCase{0, 12, 0, true},
                                           RatingCase{0, 8, 1, false}, RatingCase{0, 9, 0, false},
                                           RatingCase{1, 3, 0, true}, RatingCase{1, 3, 1, false},
                                           RatingCase{1, 2, 0, false}));

class RatingPanelTest : public CompletePanelTest {
 protected:
  void SetUp() override {
    CompletePanelTest::SetUp();
    completeAndCount(8);
    frames(2);
    ASSERT_TRUE(press("NextButton"));
    ASSERT_TRUE(shown("RateUsScreen"));
    // Read after the completion, which raises the counter itself, so the tests below measure only
    // what the panel adds.
    comp = SettingsStore::instance().getInt("Comp");
  }
  int comp = 0;
};

TEST_F(RatingPanelTest, ThreeStarsThenRateThanksAndGoesOn) {
  ASSERT_TRUE(press("StarButton3"));
  EXPECT_TRUE(log::contains("Stars Press"));
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(shown("StarMark" + std::to_string(k)), k <= 3) << k;
  EXPECT_TRUE(shown("RateusB"));
  ASSERT_TRUE(press("RateusB"));
  // The rating is stored on the press, not when the panel closes a second later.
  EXPECT_EQ(DataStorage::Rating(), 1);
  EXPECT_TRUE(shown("ThankYouNote"));
  EXPECT_FALSE(shown("StarsObj"));
  EXPECT_FALSE(shown("RateusB"));
  // Below four stars no RateUsButton: "Comp" rises only by the panel's own levelCompleteScreen.
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), comp + 1);
  // The two waits add up to 1.1 s and enclose the one second close: still on the panel at 0.5 s,
  // gone after the second wait.
  seconds(0.5f);
  EXPECT_TRUE(shown("RateUsScreen"));
  EXPECT_EQ(sceneName(), "GamePlay");
  seconds(0.6f);
  frames(1);
  EXPECT_EQ(sceneName(), "Selection") << "after a second the panel closes and the next level loads";
  EXPECT_EQ(DataStorage::current_level, 9);
}

TEST_F(RatingPanelTest, FiveStarsAlsoRunTheControllersRateButton) {
  ASSERT_TRUE(press("StarButton5"));
  ASSERT_TRUE(press("RateusB"));
  // One rise comes from RateUsButton and one from levelCompleteScreen, where three stars gave only
  // the second.
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), comp + 2);
  seconds(0.15f);
  EXPECT_FALSE(shown("RateUsScreen")) << "RateUsButton hides the panel after 0.1 s";
  EXPECT_EQ(sceneName(), "GamePlay");
  // 1.15 s after the press in all, so the close falls due although its panel was hidden at 0.1 s.
  seconds(1.0f);
  EXPECT_EQ(sceneName(), "Selection") << "the delayed close still carries out the button";
}

TEST_F(RatingPanelTest, LaterClosesAndGoesOn) {
  ASSERT_TRUE(press("RateLaterButton"));
  frames(1);
  EXPECT_EQ(sceneName(), "Selection");
  EXPECT_EQ(DataStorage::Rating(), 0) << "not rated: offered again next time";
}

TEST_F(CompletePanelTest, HomeFromTheCompletePanelLogsAndLoadsTheMenu) {
  completeAndCount(5);
  frames(2);
  ASSERT_TRUE(press("CompleteHomeButton"));
  EXPECT_TRUE(log::contains("Here"));
  frames(1);
  EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(CompletePanelTest, UnknownButtonNamesStayOnThePanel) {
  completeAndCount(5);
  auto* panel = object("LevelCompleteScreen").getBehaviour<LevelCompleteUI>();
  // Called on the panel itself, as the name belongs to no known button. The name is still
  // recorded, but no scene change follows.
  panel->ButtonPress("Next level");
  frames(1);
  EXPECT_EQ(sceneName(), "GamePlay");
  EXPECT_TRUE(shown("CompleteScreen"));
  EXPECT_EQ(panel->pressedButton(), "Next level");
}

}  // namespace
}  // namespace bd::test
