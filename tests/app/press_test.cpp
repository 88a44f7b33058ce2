// SPDX-License-Identifier: Apache-2.0
// `press` by path and by label text, as a player would press: one visible, interactable control;
// never one under a full-screen advert.
#include "app_fixture.h"

#include "platform/ads/ad_overlay.h"
#include "platform/core/scene.h"

namespace bd::test {
namespace {

// A menu of buttons whose clicks each show one mark under "Marks" (see the scene file).
class PressTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ok(std::string("scene ") + BD_SOURCE_DIR + "/tests/app/scenes/press_labels.json");
  }
  static std::vector<std::string> marksShown() {
    std::vector<std::string> shown;
    for (const auto& m : findObject("Marks")->children())
      if (m->activeSelf()) shown.push_back(m->name());
    return shown;
  }
};

struct PressCase {
  const char* target;
  Driver::Reply::Kind kind;
  std::vector<std::string> shown;  // the marks shown afterwards
  const char* says;                // in the reply: the error or the failure's "actual"
};

class PressCaseTest : public PressTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressCaseTest, PressesOnlyWhatAPlayerCouldPress) {
  const PressCase& c = GetParam();
  const Reply r = line(std::string("press ") + c.target);
  EXPECT_EQ(r.kind, c.kind) << Driver::dump(r.body);
  EXPECT_EQ(marksShown(), c.shown);
  if (*c.says) {
    EXPECT_NE(Driver::dump(r.body).find(c.says), std::string::npos) << Driver::dump(r.body);
  }
}

using K = Driver::Reply::Kind;
INSTANTIATE_TEST_SUITE_P(
    Targets, PressCaseTest,
    ::testing::Values(
        PressCase{"Play", K::Ok, {"Play"}, ""},                           // the label on a child
        PressCase{"Canvas/Menu/PlayButton", K::Ok, {"Play"}, ""},         // the path, as before
        PressCase{"Settings", K::Ok, {"Settings"}, ""},                   // an object of that name has no button
        PressCase{"Next", K::Ok, {"NextShown"}, ""},                      // the hidden one does not count
        PressCase{"Sound", K::Ok, {"Sound"}, ""},                         // a toggle
        PressCase{"\"Secret\"", K::Fail, {}, "hidden"},                   // the only one is hidden
        PressCase{"Locked", K::Fail, {}, "not interactable"},
        PressCase{"Buy", K::Error, {}, "Canvas/Menu/Shop/BuyRed, Canvas/Menu/Shop/BuyBlue"},
        PressCase{"Welcome", K::Error, {}, "no object 'Welcome'"},        // a text on no control
        PressCase{"Title", K::Error, {}, "has no Button or Toggle"},
        PressCase{"No/Such/Button", K::Error, {}, "no object 'No/Such/Button'"}),
    [](const auto& info) {
      std::string name;
      for (char ch : std::string(info.param.target))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

TEST_F(PressTest, NothingBehindAFullScreenAdvertCanBePressed) {
  ASSERT_TRUE(FullScreenAdvert::open({"Advert", 5.0, "Advert ends in ", "Tap X to close"}, nullptr, nullptr));
  const Reply covered = line("press Play");
  EXPECT_EQ(covered.kind, K::Fail);
  EXPECT_EQ(covered.body.value("actual", ""), "under a full-screen advert");
  EXPECT_TRUE(marksShown().empty());
  ok("press X");  // the advert's own close control
  EXPECT_FALSE(FullScreenAdvert::showing());
  ok("press Play");
  EXPECT_EQ(marksShown(), std::vector<std::string>{"Play"});
}

}  // namespace
}  // namespace bd::test
