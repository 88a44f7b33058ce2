// SPDX-License-Identifier: Apache-2.0
// The start-up scene: the consent question for a new player only, the stored answer, the wait
// before the main menu, the privacy-policy links.
#include "menu_fixture.h"

#include "ads/plugins_initialization.h"
#include "menus/user_consent.h"
#include "platform/device/device.h"

namespace bd {
namespace {

using test::MenuTest;

// Drives scene 0 through the fixture: stored keys are written first, then load(0) and a frame
// follow, and the tests press buttons or advance game time and read the panel, the scene name and
// the store. The loops over cases call TearDown and SetUp themselves, so that each case begins
// with a new fixture. The path below is also the prefix of the button paths.
constexpr const char* kPanel = "UserConsent/ConsentPanel";

class StartupTest : public MenuTest {
 protected:
  // Looks the component up anew on each call, which matters because the loops load the scene again
  // for each case.
  static UserConsent& consent() { return behaviour<UserConsent>("UserConsent"); }
};

TEST_F(StartupTest, ANewPlayerIsAskedAndTheAnswerIsKeptForGood) {
  struct Case {
    const char* button;
    int userConsent;  // stored afterwards, -1: not stored
    int noAds;
  };
  // "No" leaves UserConsent unwritten and stores only NoAdsAllow = 1, hence the -1.
  for (const Case c : {Case{"Ok", 1, 0}, Case{"No", -1, 1}}) {
    SCOPED_TRACE(c.button);
    // gtest has already run SetUp once, so the first pass undoes that one; gtest's own TearDown at
    // the end then pairs with the last SetUp here.
    TearDown();
    SetUp();
    load(0);
    frames(1);
    ASSERT_TRUE(shown(kPanel));
    seconds(3.0f);
    EXPECT_EQ(sceneName(), "Startup") << "the question waits for an answer";
    EXPECT_FALSE(PluginsInitialization::isConsent);

    ASSERT_TRUE(press(std::string(kPanel) + "/" + c.button));
    EXPECT_FALSE(shown(kPanel));
    // Set after either button: the flag says that the question was answered, not that the player
    // agreed.
    EXPECT_TRUE(PluginsInitialization::isConsent);
    EXPECT_EQ(store().hasKey("UserConsent") ? store().getInt("UserConsent") : -1, c.userConsent);
    EXPECT_EQ(store().getInt("NoAdsAllow"), c.noAds);
    // The main menu follows LoadingWaitTime (game time) after the answer.
    const float wait = consent().LoadingWaitTime;
    // The two steps bracket the wait: 0.1 s before its end the scene is still Startup, 0.1 s after
    // it MainMenu.
    seconds(wait - 0.1f);
    EXPECT_EQ(sceneName(), "Startup");
    seconds(0.2f);
    EXPECT_EQ(sceneName(), "MainMenu");

    // The next run does not ask again.
    load(0);
    frames(1);
    EXPECT_FALSE(shown(kPanel)) << "answered once, never asked again";
  }
}

TEST_F(StartupTest, AReturningPlayerGoesStraightOnToTheMainMenu) {
  struct Case {
    const char* what;
    int userConsent, noAds;  // -1: not stored
  };
  // The last two rows show that either key alone counts as an answer, even NoAdsAllow = 0.
  const Case cases[] = {{"accepted", 1, 0}, {"declined", -1, 1}, {"accepted, no advert key", 1, -1},
                        {"declined before, no consent key", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.userConsent >= 0) store().setInt("UserConsent", c.userConsent);
    if (c.noAds >= 0) store().setInt("NoAdsAllow", c.noAds);
    load(0);
    frames(1);
    EXPECT_FALSE(shown(kPanel));
    seconds(consent().LoadingWaitTime + 0.05f);
    EXPECT_EQ(sceneName(), "MainMenu");
  }
}

TEST_F(StartupTest, ThePrivacyPolicyLinkIsTheOneOfThePublisher) {
  load(0);
  frames(1);
  UserConsent& uc = consent();
  ASSERT_EQ(uc.PrivacyPolicyLinks.size(), 7u) << "one link per publisher identity";
  struct Case {
    int policy;
    std::string link;
  };
  // With seven links, 0 and 6 are the ends of the range; 7 and -1 lie just outside it and must
  // give an empty link.
  const Case cases[] = {{0, uc.PrivacyPolicyLinks[0]}, {6, uc.PrivacyPolicyLinks[6]}, {7, ""}, {-1, ""}};
  for (const Case& c : cases) {
    uc.Policy = c.policy;
    // Opened first as a marker: a button that did nothing would leave this link in place and fail
    // even the rows that expect an empty one.
    Device::openLink("https://busdrive.example.org/before");
    ASSERT_TRUE(press(std::string(kPanel) + "/PrivacyPolicyButton"));
    EXPECT_EQ(Device::lastOpenedLink(), c.link) << "policy " << c.policy;
  }
  EXPECT_TRUE(shown(kPanel)) << "reading the policy answers nothing";
}

TEST_F(StartupTest, LoadNextSceneOpensTheMainMenuFiveSecondsLater) {
  store().setInt("UserConsent", 1);
  load(0);
  // With a stored consent the scene goes on by itself, which could open MainMenu and hide whether
  // LoadNextScene did.
  consent().cancelInvoke("LoadMainScene");  // only LoadScene's own wait counts here
  frames(1);
  behaviour<LoadScene>("LoadScene").LoadNextScene();
  seconds(4.9f);
  EXPECT_EQ(sceneName(), "Startup");
  seconds(0.2f);
  EXPECT_EQ(sceneName(), "MainMenu");
}

}  // namespace
}  // namespace bd
