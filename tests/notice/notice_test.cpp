// SPDX-License-Identifier: Apache-2.0
// The notice a player sees at start when their progress is not safe: drawn above every canvas,
// kept across a scene load, gone after its seconds of real time even while the game is paused.
#include "../core/core_fixture.h"

#include "platform/core/time.h"
#include "platform/notice/notice.h"
#include "platform/ui/ui.h"

#include <fstream>

namespace bd {
namespace {

class NoticeTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    registerUiModel();
    dir = tempFile("data");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SettingsStore::instance().resetForTests();
  }
  void TearDown() override {
    SettingsStore::instance().resetForTests();
    std::filesystem::remove_all(dir);
    CoreTest::TearDown();
  }
  // The texts on screen, back to front.
  static std::vector<std::string> textsOnScreen() {
    std::vector<std::string> out;
    for (const auto& item : UiSystem::get().drawList())
      if (auto* t = dynamic_cast<Text*>(item.graphic)) out.push_back(t->text);
    return out;
  }
  // A game's own canvas with a line of its own.
  static void gameCanvas() {
    SceneObject* c = SceneObject::create("Canvas");
    c->addBehaviour<Canvas>()->sortingOrder = 30000;
    SceneObject* label = SceneObject::create("Label", &c->transform());
    label->addBehaviour<UiRect>();
    label->addBehaviour<Text>()->text = "Level 1";
  }
  std::filesystem::path dir;
};

TEST_F(NoticeTest, DamagedProgressIsToldOnScreenAboveTheGame) {
  // A run that ended well, then a damaged file: the store puts the last good copy back.
  SettingsStore& store = SettingsStore::instance();
  ASSERT_TRUE(store.open(dir / "settings.db"));
  store.setInt("Cash", 40);
  store.close();
  std::ofstream(dir / "settings.db", std::ios::trunc) << "not a database at all, some bytes and more bytes";
  ASSERT_TRUE(store.open(dir / "settings.db"));
  ASSERT_EQ(store.condition(), SettingsStore::Condition::Restored);

  gameCanvas();
  showSettingsNotice();
  const auto texts = textsOnScreen();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "Level 1");
  EXPECT_EQ(texts.back(), "Your saved progress was damaged. The last good copy has been restored.");
  // It does not take the taps meant for the game.
  EXPECT_EQ(UiSystem::get().hitTest(UiSystem::get().drawList().back().box.center()), nullptr);
}

TEST_F(NoticeTest, StaysAcrossALoadAndGoesAfterItsRealSeconds) {
  showNotice("Your progress can't be saved: the game's data folder is read-only.", 2.0f);
  SceneManager::get().setBuildList({{0, "Next", {}}});
  ASSERT_TRUE(SceneManager::get().loadNow({0, "Next", {}}));
  EXPECT_EQ(textsOnScreen().size(), 1u);
  Time::setTimeScale(0.0f);  // a paused game
  frames(110);
  EXPECT_EQ(textsOnScreen().size(), 1u);
  frames(12);
  EXPECT_TRUE(textsOnScreen().empty());
  EXPECT_EQ(findObject("PlatformNotice"), nullptr);
}

TEST_F(NoticeTest, AHealthyStoreShowsNothing) {
  ASSERT_TRUE(SettingsStore::instance().open(dir / "settings.db"));
  showSettingsNotice();
  EXPECT_TRUE(textsOnScreen().empty());
}

}  // namespace
}  // namespace bd
