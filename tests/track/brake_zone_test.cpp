// SPDX-License-Identifier: Apache-2.0
// The brake zone of the test track (z 210 to 330) with the bus's maximum speed at 90 km/h.
#include "track_fixture.h"

#include "track/brake_zone.h"

#include <vector>

namespace bd::test {
namespace {

constexpr float kZoneStart = 210.0f, kZoneEnd = 330.0f;

class BrakeZoneTest : public TrackTest {
 protected:
  static bool inside() { return busPosition().z + kHalfBus > kZoneStart && busPosition().z - kHalfBus < kZoneEnd; }
  static bool out() { return busPosition().z - kHalfBus > kZoneEnd; }
  void setAutoBraking(bool on) { behaviour<Toggle>("Canvas/SettingsPanel/AutoBraking").setIsOn(on); }

  struct Sample {
    float speed;
    bool flag;
  };
  std::vector<Sample> samples;
  // Drives with the given pedals until `done`, noting the speed and the flag of every frame.
  bool driveNoting(const std::function<void()>& pedals, const std::function<bool()>& done, float limit) {
    return until(
        [&] {
          pedals();
          samples.push_back({speed(), DataStorage::InBrakezone});
          return done();
        },
        limit);
  }
  void driveNotingFor(const std::function<void()>& pedals, float s) {
    driveNoting(pedals, [] { return false; }, s);
  }
  std::function<void()> atAbout(float kmh) {
    return [kmh] { drive(speed() < kmh ? 1.0f : 0.0f); };
  }
  static std::function<void()> fullGas() {
    return [] { drive(1.0f); };
  }
  // Runs up to the zone at full gas from z 100.
  void runUp() {
    place(0.0f, 0.5f, 100.0f);
    ASSERT_TRUE(until([] {
      drive(1.0f);
      return inside();
    }, 20.0f));
    frames(3);  // the first step inside is the entry; the rule applies from the next
  }
};

TEST_F(BrakeZoneTest, TheFlagIsSetAboveAHalfClearedBelowAThirdAndKeptBetween) {
  struct Case {
    float speed;
    bool before, after;
  };
  const float max = 90.0f;
  for (const Case& c : {Case{46, false, true}, Case{35, true, true}, Case{29, true, false}, Case{45, false, false},
                        Case{45, true, true}, Case{30, true, true}, Case{30, false, false}, Case{29.9f, true, false}})
    EXPECT_EQ(BrakeZone::brakeFlag(c.speed, max, c.before), c.after) << c.speed << " km/h, flag " << c.before;
}

TEST_F(BrakeZoneTest, ABusTooFastInTheZoneIsHeldBackUntilBelowAThird) {
  EXPECT_FALSE(object("Track/BrakeZone").getBehaviour<MeshRenderer>()->enabled());  // invisible
  EXPECT_EQ(behaviour<BrakeZone>("Track/BrakeZone").car.get(), &bus());
  ASSERT_EQ(bus().maxSpeed(), 90.0f);
  ASSERT_TRUE(DataStorage::AutoBraking);  // every level starts with the option on
  runUp();
  ASSERT_GT(speed(), 46.0f);
  ASSERT_TRUE(driveNoting(fullGas(), [] { return DataStorage::InBrakezone; }, 0.5f));
  driveNotingFor(fullGas(), 0.05f);
  EXPECT_FLOAT_EQ(bus().rigidbody()->drag(), 0.5f);  // the controller holds it back
  // Held back even under full gas: slowing through 35 km/h keeps it marked.
  ASSERT_TRUE(driveNoting(fullGas(), [] { return speed() < 35.0f; }, 6.0f));
  EXPECT_TRUE(DataStorage::InBrakezone);
  // Below a third it is released; back between a third and a half it stays released.
  ASSERT_TRUE(driveNoting(atAbout(20.0f), [] { return !DataStorage::InBrakezone; }, 4.0f));
  EXPECT_LT(speed(), 30.0f);
  ASSERT_TRUE(driveNoting(atAbout(40.0f), [] { return speed() > 38.0f; }, 4.0f));
  driveNotingFor(atAbout(40.0f), 1.5f);
  EXPECT_FALSE(DataStorage::InBrakezone);
  // And past a half it is marked again.
  ASSERT_TRUE(driveNoting(fullGas(), [] { return DataStorage::InBrakezone; }, 5.0f));
  EXPECT_GT(speed(), 45.0f);
  ASSERT_TRUE(inside());

  // Every frame inside obeyed the rule (speeds a hair from the limits are left out).
  ASSERT_GT(samples.size(), 300u);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    if (s.speed > 45.3f) {
      EXPECT_TRUE(s.flag) << "frame " << i << " at " << s.speed;
    } else if (s.speed < 29.7f) {
      EXPECT_FALSE(s.flag) << "frame " << i << " at " << s.speed;
    } else if (s.speed > 30.3f && s.speed < 44.7f) {
      EXPECT_EQ(s.flag, samples[i - 1].flag) << "frame " << i << " at " << s.speed;
    }
  }
}

TEST_F(BrakeZoneTest, LeavingTheZoneReleasesTheBus) {
  place(0.0f, 0.5f, 288.0f);  // inside, 42 m before its end
  ASSERT_TRUE(driveNoting(fullGas(), [] { return out(); }, 10.0f));
  ASSERT_GE(samples.size(), 3u);
  EXPECT_TRUE(samples[samples.size() - 2].flag);  // still marked on its way out
  EXPECT_GT(speed(), 31.0f);                      // and not slow enough to be released inside
  frames(2);
  EXPECT_FALSE(DataStorage::InBrakezone);
  EXPECT_FLOAT_EQ(bus().rigidbody()->drag(), 0.05f);
}

TEST_F(BrakeZoneTest, WithAutoBrakingOffTheZoneNeverSetsTheFlag) {
  setAutoBraking(false);
  ASSERT_FALSE(DataStorage::AutoBraking);
  runUp();
  ASSERT_TRUE(driveNoting(fullGas(), [] { return out(); }, 20.0f));
  for (const Sample& s : samples) ASSERT_FALSE(s.flag);
  EXPECT_GT(samples.front().speed, 60.0f);
}

TEST_F(BrakeZoneTest, WithAutoBrakingOffTheZoneNeverClearsTheFlag) {
  runUp();
  ASSERT_TRUE(driveNoting(fullGas(), [] { return DataStorage::InBrakezone; }, 1.0f));
  setAutoBraking(false);
  ASSERT_TRUE(driveNoting(atAbout(15.0f), [] { return speed() < 20.0f; }, 6.0f));
  EXPECT_TRUE(DataStorage::InBrakezone);  // slow enough, but not released
  ASSERT_TRUE(driveNoting(atAbout(25.0f), [] { return out(); }, 30.0f));
  frames(2);
  EXPECT_TRUE(DataStorage::InBrakezone);  // nor by leaving
}

}  // namespace
}  // namespace bd::test
