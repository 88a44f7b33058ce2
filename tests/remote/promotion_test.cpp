// SPDX-License-Identifier: Apache-2.0
// Cross-promotion: the campaign panel's picture and the promotion button's archive, from the
// services server; the weekly refresh; store links only from package identifiers.
#include "remote_fixture.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "remote/promotion_button.h"
#include "remote/xpromotion.h"

namespace bd::test {
namespace {
namespace fs = std::filesystem;

// Runs the game's cross-promotion against a services server and checks what reaches the game from
// it. A test writes documents, pictures or an archive into the served folder, starts the game, and
// runs frames until a flag or a log line shows that the answer has been handled. The server has to
// be up before the game starts, because the start is what sends the requests. The list parser, the
// store links and the day count are checked on their own, with no server.
std::string campaignDocument(const std::string& campaigns) {
  // The campaign list travels as a JSON string inside the JSON document, so it is dumped a second
  // time: {"a":1} goes out as "{\"a\":1}".
  return R"({"KVT021_current_campaign": "summer", "KVT021_xpromo_campaigns": )" +
         nlohmann::json(campaigns).dump() + "}";
}

// Text that is no usable list gives zero campaigns, while an entry of the wrong type inside a list
// still counts and keeps its fields empty: [5, {"campaign_name": 7}] gives 2 campaigns, the first
// with no name.
TEST(CampaignList, WrongTypesAndShapesSelectNothingOrLeaveFieldsEmpty) {
  const struct {
    const char* text;
    std::size_t campaigns;
    const char* firstName;
  } cases[] = {
      {"", 0, ""},
      {"not json", 0, ""},
      {R"([1, 2])", 0, ""},
      {R"({"xpromo_campaigns": "summer"})", 0, ""},
      {R"({"xpromo_campaigns": [5, {"campaign_name": 7}]})", 2, ""},
      {R"({"xpromo_campaigns": [{"campaign_name": "summer", "store_url": ["x"]}]})", 1, "summer"},
  };
  for (const auto& c : cases) {
    const Xpromo_campaignsList list = parseCampaignList(c.text);
    ASSERT_EQ(list.xpromo_campaigns.size(), c.campaigns) << c.text;
    // An empty list has no element 0 to look at.
    if (c.campaigns) {
      EXPECT_EQ(list.xpromo_campaigns[0].campaign_name, c.firstName) << c.text;
      EXPECT_EQ(list.xpromo_campaigns[0].store_url, "") << c.text;
    }
  }
}

// The campaign's name and the list are separate values: "summer" is still taken over, but the
// list's only entry has an array for its name, so nothing matches it.
TEST_P(RemoteGameOn, ACampaignListWithWrongTypesShowsNoPanel) {
  serve();
  remoteDocument(campaignDocument(R"({"xpromo_campaigns": [{"campaign_name": ["summer"], "promoImage_url": 3}]})"));
  start();
  until([this] { return fetchDone(); });
  ASSERT_NE(XPromotion::instance, nullptr);
  EXPECT_EQ(XPromotion::instance->currentCompaing, "summer");
  EXPECT_FALSE(XPromotion::instance->hasCampaign());
}

TEST_P(RemoteGameOn, TheCampaignPictureComesFromTheServerAndAPictureThatIsNoneIsRefused) {
  serve();
  writeFile(served / "campaigns" / "good.png", pngOf(64, 36));
  writeFile(served / "campaigns" / "fake.png", std::string("<html>this is no picture</html>"));
  for (const char* picture : {"campaigns/good.png", "campaigns/fake.png"}) {
    SCOPED_TRACE(picture);
    // The wanted campaign stands second, so the button text below shows that it is picked by name
    // and not by position.
    const std::string list = std::string(R"({"xpromo_campaigns": [{"campaign_name": "other"}, {"campaign_name": "summer",
        "store_url": "https://busdrive.example.org/store/summer", "buttonText": "Play Summer", "promoImage_url": ")") +
                             picture + "\"}]}";
    remoteDocument(campaignDocument(list));
    // Each picture meets a newly started game; the server keeps running and its address is set
    // again.
    restart();
    until([this] { return fetchDone(); });
    XPromotion* promo = XPromotion::instance;
    ASSERT_TRUE(promo && promo->hasCampaign());
    EXPECT_EQ(promo->mcurrent_campaign->buttonText, "Play Summer");
    // Waits for either outcome, so that a wrong one fails at the checks below instead of running
    // out of time.
    until([] { return log::contains("Xpromo LoadImage11") || log::contains("Xpromo picture refused"); });
    if (std::string(picture) == "campaigns/good.png") {
      EXPECT_TRUE(promo->isInitiliezed);
      ASSERT_TRUE(promo->newSprite);
      EXPECT_EQ(promo->newSprite->width, 64);
    } else {
      EXPECT_FALSE(promo->isInitiliezed);
      EXPECT_TRUE(log::contains("Xpromo picture refused: not a PNG or JPEG picture"));
    }
  }
}

// Serves the archive from one folder and looks for the unpacked files in another, under the game's
// data directory.
class PromotionButton : public RemoteGameOn {
 protected:
  void serveArchive(const Bytes& zip) { writeFile(served / "promotion" / "org.busdrive.game.zip", zip); }
  fs::path folder() const { return data / "CP Plugin"; }
  CPPlugin* button() {
    // The game's prefab, as the only object of a scene in a folder of the test's own: a file
    // outside the assets includes only from its own folder, and the source tree stays untouched.
    const fs::path folder = freshFolder(std::string("button-scene-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::copy_file(fs::path(BD_SOURCE_DIR) / "assets/scenes/services/promotion_button.json", folder / "promotion_button.json");
    writeFile(folder / "scene.json", std::string("{\"objects\": [{\"include\": \"promotion_button.json\"}]}"));
    std::string error;
    const bool loaded = SceneManager::get().loadFile(folder / "scene.json", "ButtonScene", -1, &error);
    fs::remove_all(folder);
    // ASSERT_TRUE cannot be used in a function that returns a value. This failure does not stop
    // the test, so the caller checks the pointer.
    if (!loaded) ADD_FAILURE() << error;
    return findObjectOfType<CPPlugin>(true);
  }
};

// The weekly refresh asks again: the archive on the server is unchanged, so it costs a 304 and the
// kept copy is unpacked again.
TEST_P(PromotionButton, TheArchiveIsDownloadedUnpackedAndShownOnTheButton) {
  serve();
  serveArchive(zipOf({{"com.kestrel.racer.png", pngOf(8, 8)}, {"com.kestrel.farm.jpg", jpegOf(8, 8)},
                      {"readme.txt", Bytes{'h', 'i'}}}));
  start();
  // The instance may not exist during the first frames, so it is tested before its flag.
  until([] { return CPPluginInitializer::instance && CPPluginInitializer::instance->downloadedSuccessfully; });
  EXPECT_TRUE(fs::exists(folder() / "com.kestrel.racer.png"));
  EXPECT_TRUE(fs::exists(folder() / "org.busdrive.game.zip"));

  CPPlugin* plugin = button();
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->fileNames.size(), 2u);  // .png and .jpg only
  ASSERT_TRUE(plugin->filesLoadedAndReady);
  until([plugin] { return plugin->adButton && plugin->adButton->activeSelf(); });
  plugin->OpenURL();
  const std::string shown = plugin->fileNames[static_cast<std::size_t>(plugin->random)];
  // Both endings, .png and .jpg, are four characters long: com.kestrel.farm.jpg gives
  // com.kestrel.farm.
  const std::string id = shown.substr(0, shown.size() - 4);
  EXPECT_EQ(Device::lastOpenedLink(), "https://busdrive.example.org/store/details?id=" + id);

  // Cleared by hand, or the wait below could end at once on the first download's flag.
  CPPluginInitializer::instance->downloadedSuccessfully = false;
  CPPluginInitializer::instance->DeleteAndRedownload();
  // No frame has run since the call, so the old files are deleted within it, before the new
  // archive arrives.
  EXPECT_FALSE(fs::exists(folder() / "com.kestrel.racer.png"));
  until([] { return CPPluginInitializer::instance->downloadedSuccessfully; });
  EXPECT_TRUE(fs::exists(folder() / "com.kestrel.racer.png"));
  // The deletion must spare the HTTP cache, which holds the copy a 304 refers to.
  EXPECT_TRUE(std::filesystem::is_directory(ServicesAddress::cacheFolder()));
}

TEST_P(PromotionButton, AHostileArchiveFromTheServerIsRefusedAndTriedAgainLater) {
  serve();
  // Joined to the plugin's folder, this name would land one level up, in the data directory, which
  // is where the check below looks for it.
  serveArchive(zipOf({{"../escape.png", pngOf(2, 2)}}));
  start();
  until([] { return log::contains("Promotion archive refused: entry name is not a plain file name"); });
  EXPECT_FALSE(CPPluginInitializer::instance->downloadedSuccessfully);
  EXPECT_FALSE(fs::exists(data / "escape.png"));
  // is_empty throws for a missing path, so the folder itself must exist, with not even the archive
  // left in it.
  EXPECT_TRUE(fs::is_empty(folder()));
  EXPECT_EQ(findObjectOfType<CPPlugin>(true), nullptr);
}

// ".png" is taken out wherever it stands, so com.kestrel.png.maker.png links to com.kestrel.maker.
// What remains opens a link only if it has a dot, starts with a letter and holds no character such
// as & or a space.
TEST(PromotionButtonLinks, OnlyAPackageIdentifierBecomesAStoreLink) {
  const struct {
    const char* file;
    const char* link;  // empty: nothing opened
  } cases[] = {
      {"com.kestrel.racer.png", "https://busdrive.example.org/store/details?id=com.kestrel.racer"},
      {"com.kestrel.png.maker.png", "https://busdrive.example.org/store/details?id=com.kestrel.maker"},
      {"com.kestrel.farm.jpg", "https://busdrive.example.org/store/details?id=com.kestrel.farm"},
      {"racer.png", ""},
      {"com.kestrel.racer&evil=1.png", ""},
      {"com.kestrel.ra cer.png", ""},
      {"1com.kestrel.png", ""},
  };
  for (const auto& c : cases) {
    CPPlugin plugin;
    plugin.fileNames = {c.file};
    // Forgets the previous case's link, which would otherwise still be there when a case expects
    // none.
    Device::resetForTests();
    Device::setHeadless(true);
    plugin.OpenURL();
    EXPECT_EQ(Device::lastOpenedLink(), c.link) << c.file;
  }
}

// Parameterized tests are instantiated per suite, so the line for RemoteGameOn does not cover this
// derived one.
BD_ON_BOTH_SERVERS(PromotionButton);

// A stored day later than today belongs to the month before, whose length is added: 25 stored and
// 4 March gives 28 - 25 + 4 = 7, which is due. Otherwise the plain difference counts, and 0 stored
// is due on the 7th.
TEST(WeeklyRefresh, AWeekAfterTheLastRefreshAndNeverStuckAtTheEndOfAMonth) {
  const struct {
    int stored, today, month;
    bool refresh;
  } cases[] = {
      {3, 10, 5, true},    {3, 9, 5, false},  {10, 10, 5, false},
      {26, 2, 6, true},    // May has 31 days: 2 June is the 7th day after 26 May
      {26, 1, 6, false},   {25, 4, 3, true},  {25, 3, 3, false},  // February 2023 has 28 days
      {30, 5, 8, false},   {30, 6, 8, true},  // July has 31
      {0, 7, 4, true},     {0, 6, 4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(daysSinceRefresh(c.today, c.stored, c.month, 2023) >= 7, c.refresh)
        << "stored " << c.stored << ", today " << c.today << "/" << c.month;
}

TEST_F(RemoteGame, TheRefreshRunsItsActionsAndStoresToday) {
  SettingsStore& store = SettingsStore::instance();
  const struct {
    const char* date;
    int stored;
    bool refresh;
    int storedAfter;
  } cases[] = {
      {"2023-05-10", 3, true, 10},
      {"2023-06-02", 26, true, 2},
      {"2023-05-31", 31, true, 31},  // the month's last day resets the stored day: due from the 7th
      {"2023-05-12", 10, false, 10},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Device::overrideDate(c.date));
    // Both settings are written anew for each case, since the check changes them: a refresh takes
    // the counter from 2 to 3 and stores today's day, and without one both stay.
    store.setInt("DailyCounter", 2);
    store.setInt("weeklyUpdate", c.stored);
    UpdateManager manager;  // its refresh counter shows whether the refresh ran
    manager.CheckForDayUpdate();
    EXPECT_EQ(store.getInt("weeklyUpdate"), c.storedAfter) << c.date;
    EXPECT_EQ(store.getInt("DailyCounter"), c.refresh ? 3 : 2) << c.date;
  }
}

}  // namespace
}  // namespace bd::test
