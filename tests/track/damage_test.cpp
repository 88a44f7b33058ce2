// SPDX-License-Identifier: Apache-2.0
// Damage from the wall, crashes, props knocked loose, blasts and effects on the test track.
#include "track_fixture.h"

#include "key_press.h"
#include "track/damage_control.h"

#include <vector>

namespace bd::test {
namespace {

struct Hit {
  double at;     // game time, seconds
  float cost;    // health points lost
  float speed;   // km/h after the step that counted it
};

class DamageTest : public TrackTest {
 protected:
  DamageControl& wall() { return behaviour<DamageControl>("Track/DamageWall"); }

  // Runs up beside the wall, then steers onto it and scrapes along it at about `kmh` until the
  // bus's centre reaches `toZ`. Every change of health is a counted hit.
  std::vector<Hit> scrape(float kmh, float toZ = 198.0f) {
    place(4.0f, 0.5f, 125.0f);
    EXPECT_TRUE(cruise(kmh, [] { return busPosition().z > 150.0f; }, 30.0f));
    std::vector<Hit> hits;
    float last = main().health;
    EXPECT_TRUE(cruise(
        kmh,
        [&] {
          if (main().health != last) {
            hits.push_back({Runtime::get().gameTime(), last - main().health, speed()});
            last = main().health;
          }
          return busPosition().z > toZ || DataStorage::Level_Fail;
        },
        40.0f, 0.2f));
    return hits;
  }
  bool touchingTheWall() { return busPosition().x > 5.7f; }  // its side at the wall's face, x 7
};

TEST_F(DamageTest, AHitCostsATenthOfTheSpeedAboveFifteen) {
  struct Case {
    float speed, cost;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{15.0f, 0.0f}, Case{15.1f, 1.51f}, Case{30.0f, 3.0f}, Case{40.0f, 4.0f}})
    EXPECT_NEAR(DamageControl::hitCost(c.speed), c.cost, 1e-6f) << "at " << c.speed << " km/h";
}

TEST_F(DamageTest, ScrapingAlongTheWallCostsOneHitEveryHalfSecond) {
  const std::vector<Hit> hits = scrape(30.0f);
  EXPECT_TRUE(touchingTheWall());
  // About 5 s along the wall: some 250 physics steps of contact, one hit per 0.5 s.
  ASSERT_GE(hits.size(), 8u);
  EXPECT_LE(hits.size(), 11u);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].cost, hits[i].speed / 10.0f, 1e-4f) << "hit " << i;
    if (i > 0) {
      EXPECT_GE(hits[i].at - hits[i - 1].at, 0.5 - 1e-6) << "hit " << i;
      EXPECT_LE(hits[i].at - hits[i - 1].at, 0.56) << "hit " << i;
    }
  }
  EXPECT_NEAR(ui().HealthBar->fillAmount(), main().health / 100.0f, 1e-6f);
}

TEST_F(DamageTest, ScrapingBelowFifteenCostsNothing) {
  const std::vector<Hit> hits = scrape(12.0f);
  EXPECT_TRUE(touchingTheWall());
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(main().health, 100.0f);
}

TEST_F(DamageTest, AnEmptyHealthBarHandsOverToTheHealthOfferOnce) {
  main().health = 2.0f;
  const std::vector<Hit> hits = scrape(30.0f);
  ASSERT_EQ(hits.size(), 1u);
  // A hit at about 30 km/h: health ends near −1 and is not clamped; the bar shows empty.
  EXPECT_NEAR(main().health, -1.0f, 0.3f);
  EXPECT_NEAR(ui().HealthBar->fillAmount(), main().health / 100.0f, 1e-6f);
  EXPECT_EQ(ui().HealthBar->drawnFill(), 0.0f);
  EXPECT_TRUE(shown("Canvas/HealthVideo"));
  EXPECT_FALSE(shown("Canvas/GamePlayScreen"));
  EXPECT_TRUE(DataStorage::Level_Fail);

  // While the offer is up the frozen bus still leans on the wall: nothing more is counted.
  const float health = main().health;
  drive(1.0f, 0.0f, 0.3f);
  seconds(2.0f);
  EXPECT_EQ(main().health, health);
  EXPECT_FALSE(shown("Canvas/LevelFailScreen"));
}

TEST_F(DamageTest, ThePauseFreezesTheCooldown) {
  place(4.0f, 0.5f, 125.0f);
  ASSERT_TRUE(cruise(30.0f, [] { return busPosition().z > 150.0f; }, 30.0f));
  ASSERT_TRUE(cruise(30.0f, [this] { return !wall().flag; }, 10.0f, 0.2f));
  const float left = wall().t;
  EXPECT_GT(left, 0.45f);
  Time::setTimeScale(0.0f);
  frames(120);
  EXPECT_FALSE(wall().flag);
  EXPECT_EQ(wall().t, left);
  Time::setTimeScale(1.0f);
  ASSERT_TRUE(until([this] { return wall().flag; }, 1.0f));
}

TEST_F(DamageTest, NothingIsCountedAfterCompletion) {
  place(0.0f, 0.5f, 720.0f);
  ASSERT_TRUE(cruise(30.0f, [] { return busPosition().z > 745.0f; }, 10.0f));
  ASSERT_TRUE(until([] { return DataStorage::level_complete; }, 8.0f));
  EXPECT_TRUE(scrape(30.0f).empty());
  EXPECT_TRUE(touchingTheWall());
  EXPECT_EQ(main().health, 100.0f);
}

// ---- crash, props, blasts and effects --------------------------------------------------------

class EffectsTest : public TrackTest {
 protected:
  void TearDown() override {
    releaseKeys();
    TrackTest::TearDown();
  }
  bool passLeftGate(float fromZ, float toZ) {
    place(-10.0f, 0.5f, fromZ);
    return cruise(25.0f, [&] { return busPosition().z > toZ; }, 20.0f);
  }
  // Drives through the blast gate until it fires; the time it fired.
  double setOffTheBlast() {
    object("Track/BlastGate/Lamp").setActive(false);
    place(-10.0f, 0.5f, 115.0f);
    EXPECT_TRUE(cruise(25.0f, [this] { return shown("Track/BlastGate/Lamp"); }, 10.0f));
    hold();
    return Runtime::get().gameTime();
  }
  static double since(double t) { return Runtime::get().gameTime() - t; }
};

TEST_F(EffectsTest, ACrashLetsThePartFallAwayLightsTheFireAndRemovesTheWreck) {
  const Vec3 door = object("Track/Wreck/Door").transform().position();
  place(-10.0f, 0.5f, 90.0f);
  ASSERT_TRUE(cruise(25.0f, [this] { return shown("Track/WreckGate/Lamp"); }, 10.0f));
  const double fired = Runtime::get().gameTime();
  hold();
  EXPECT_FALSE(shown("Track/Wreck/Fire/Flame 1"));
  ASSERT_TRUE(until([this] { return shown("Track/Wreck/Fire/Flame 1"); }, 1.0f));
  EXPECT_NEAR(since(fired), 0.05, 0.02);
  EXPECT_TRUE(shown("Track/Wreck/Fire/Flame 2"));
  SceneObject& part = object("Door");
  EXPECT_EQ(part.parent(), nullptr);  // loose, where it was
  EXPECT_NEAR(glm::distance(part.transform().position(), door), 0.0f, 1e-4f);

  ASSERT_TRUE(until([this] { return !exists("Track/Wreck"); }, 2.0f));
  EXPECT_NEAR(since(fired), 1.05, 0.04);
  EXPECT_TRUE(exists("Door"));
}

TEST_F(EffectsTest, TheBusKnocksAConeLooseButLeavesAPhysicalOneAsItIs) {
  const Vec3 cone = object("Track/Cone").transform().position();
  place(10.0f, 0.5f, 95.0f);
  ASSERT_TRUE(cruise(25.0f, [] { return busPosition().z > 128.0f; }, 20.0f));
  Rigidbody* rb = object("Track/Cone").getBehaviour<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 10.0f);
  EXPECT_FLOAT_EQ(rb->drag(), 0.1f);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_GT(glm::distance(object("Track/Cone").transform().position(), cone), 0.3f);  // knocked away
  const auto heavy = object("Track/Heavy Cone").getBehaviours<Rigidbody>();
  ASSERT_EQ(heavy.size(), 1u);
  EXPECT_EQ(heavy[0]->mass(), 50.0f);
}

TEST_F(EffectsTest, ABlastThrowsLooseTheBoardsInReachOnly) {
  const Vec3 before = object("Track/Loose Board").transform().position();
  setOffTheBlast();
  frames(1);
  for (const char* name : {"Track/Board 1", "Track/Board 2", "Track/Board 3"}) {
    Rigidbody* rb = object(name).getBehaviour<Rigidbody>();
    ASSERT_NE(rb, nullptr) << name;
    EXPECT_EQ(rb->mass(), 5.0f) << name;
    EXPECT_FLOAT_EQ(rb->drag(), 0.05f) << name;
    EXPECT_GT(rb->velocity().y, 0.2f) << name;  // thrown up and away
  }
  EXPECT_LT(glm::length(object("Track/Loose Board").getBehaviour<Rigidbody>()->velocity()), 0.05f);
  EXPECT_NEAR(glm::distance(object("Track/Loose Board").transform().position(), before), 0.0f, 0.01f);
  EXPECT_EQ(object("Track/Far Board").getBehaviour<Rigidbody>(), nullptr);  // out of reach
  EXPECT_EQ(object("Track/Crate").getBehaviour<Rigidbody>(), nullptr);      // not a board
  EXPECT_EQ(object("Track/Road A").getBehaviour<Rigidbody>(), nullptr);
  EXPECT_TRUE(shown("Track/Blast/Explosion"));
  EXPECT_TRUE(shown("Track/EmptyBlast/Smoke"));  // nothing in reach: its actions still run
}

TEST_F(EffectsTest, ASecondBlastDoesNotPushBoardsSetLooseByTheFirst) {
  setOffTheBlast();
  seconds(5.0f);  // the boards come to rest on the road
  std::vector<Vec3> rest;
  for (const char* name : {"Track/Board 1", "Track/Board 2", "Track/Board 3"}) {
    ASSERT_LT(glm::length(object(name).getBehaviour<Rigidbody>()->velocity()), 0.05f) << name;
    rest.push_back(object(name).transform().position());
  }
  setOffTheBlast();
  frames(1);
  int i = 0;
  for (const char* name : {"Track/Board 1", "Track/Board 2", "Track/Board 3"}) {
    EXPECT_LT(glm::length(object(name).getBehaviour<Rigidbody>()->velocity()), 0.05f) << name;
    EXPECT_NEAR(glm::distance(object(name).transform().position(), rest[static_cast<std::size_t>(i++)]), 0.0f, 0.01f);
  }
}

TEST_F(EffectsTest, AnEffectGoesTwoSecondsAfterItAppears) {
  const double blast = setOffTheBlast();
  ASSERT_TRUE(shown("Track/Blast/Explosion"));
  ASSERT_TRUE(until([this] { return !exists("Track/Blast/Explosion"); }, 3.0f));
  EXPECT_NEAR(since(blast), 2.0, 0.04);
}

TEST_F(EffectsTest, AnEffectGoesAtOnceWhenZXOrCGoesDown) {
  for (const char* key : {"Z", "X", "C"}) {
    SCOPED_TRACE(key);
    TrackTest::TearDown();
    SetUp();
    setOffTheBlast();
    frames(6);
    ASSERT_TRUE(exists("Track/Blast/Explosion"));
    keyGoesDown(key);
    frames(1);
    releaseKeys();
    EXPECT_FALSE(exists("Track/Blast/Explosion"));
  }
  // Other keys leave it.
  TrackTest::TearDown();
  SetUp();
  setOffTheBlast();
  keyGoesDown("Space");
  frames(6);
  releaseKeys();
  EXPECT_TRUE(exists("Track/Blast/Explosion"));
}

}  // namespace
}  // namespace bd::test
