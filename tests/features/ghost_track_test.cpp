// SPDX-License-Identifier: Apache-2.0
// Recording and playing back: samples fall at fixed moments of level time whatever the frame
// rate, a stopped clock holds them back, and playback follows the run between samples and jumps
// where the run jumped.
#include "platform/replay/ghost_track.h"

#include <gtest/gtest.h>

namespace bd::replay {
namespace {

GhostPose at(float x, float yaw = 0) { return {{x, 0.5f, 0}, quatFromEuler({0, yaw, 0})}; }

// A bus driving along x at 10 m/s, fed frame by frame at the given frame time.
std::vector<GhostPose> recordDrive(float frame, float seconds) {
  GhostSampler s(0.1f, 1000);
  for (float t = 0; t <= seconds + 1e-4f; t += frame) s.add(t, at(10.0f * t));
  return s.samples();
}

TEST(GhostSampler, SamplesFallOnTheIntervalWhateverTheFrameRate) {
  for (float frame : {1.0f / 60.0f, 1.0f / 37.0f, 1.0f / 144.0f, 0.25f}) {
    const std::vector<GhostPose> s = recordDrive(frame, 2.0f);
    ASSERT_GE(s.size(), 20u) << frame;
    for (std::size_t i = 0; i < s.size(); ++i)
      EXPECT_NEAR(s[i].position.x, static_cast<float>(i), 1e-3f) << "frame " << frame << ", sample " << i;
  }
}

TEST(GhostSampler, AStoppedClockHoldsTheSamplesAndAMoveThenIsAJump) {
  GhostSampler s(0.1f, 1000);
  s.add(0.0f, at(0));
  s.add(0.1f, at(1));
  // The clock stops (a second-chance offer); the bus is put back at a checkpoint meanwhile.
  s.add(0.1f, at(1));
  s.add(0.1f, at(-50));
  EXPECT_EQ(s.samples().size(), 2u);
  s.add(0.2f, at(-49));
  ASSERT_EQ(s.samples().size(), 3u);
  EXPECT_FLOAT_EQ(s.samples()[1].position.x, 1.0f);
  EXPECT_FLOAT_EQ(s.samples()[2].position.x, -49.0f);
}

TEST(GhostSampler, TheEndOfTheRunIsKeptBetweenIntervalsToo) {
  GhostSampler between(0.1f, 100);
  for (int i = 0; i <= 9; ++i) between.add(static_cast<float>(i) * 0.1f, at(static_cast<float>(i)));
  between.finish(0.9999f, at(9.99f));  // the clock's sums fall just short of a round time
  ASSERT_EQ(between.samples().size(), 11u);
  EXPECT_FLOAT_EQ(between.samples().back().position.x, 9.99f);
  EXPECT_NEAR(GhostTrack({0, 0, "Easy", 0.1f, 0.9999f, between.samples()}).poseAt(0.9999f).position.x, 9.99f, 0.01f);
  GhostSampler onTime(0.1f, 100);
  for (int i = 0; i <= 10; ++i) onTime.add(static_cast<float>(i) * 0.1f, at(static_cast<float>(i)));
  onTime.finish(1.0f, at(10));
  EXPECT_EQ(onTime.samples().size(), 11u) << "a sample falls at the end already";
}

TEST(GhostSampler, ARunLongerThanAllowedOverflowsAndKeepsNoMore) {
  GhostSampler s(0.1f, 5);
  for (int i = 0; i <= 20; ++i) s.add(static_cast<float>(i) * 0.1f, at(static_cast<float>(i)));
  EXPECT_TRUE(s.overflowed());
  EXPECT_EQ(s.samples().size(), 5u);
}

TEST(GhostSampler, TimeGoingBackCountsAsAStoppedClockAndNotANumberIsDropped) {
  GhostSampler s(0.1f, 100);
  s.add(0.0f, at(0));
  s.add(0.3f, at(3));
  s.add(0.1f, at(99));       // as if at 0.3 again
  s.add(std::nanf(""), at(7));
  EXPECT_EQ(s.samples().size(), 4u);
  s.add(0.4f, at(4));
  EXPECT_NEAR(s.samples().back().position.x, 4.0f, 1e-4f);
}

GhostTrack trackOf(std::vector<GhostPose> samples) {
  GhostRecording r;
  r.interval = 0.1f;
  r.samples = std::move(samples);
  r.runTime = r.interval * static_cast<float>(r.samples.size());
  return GhostTrack(std::move(r));
}

TEST(GhostTrack, FollowsTheRunBetweenSamples) {
  // Straight at constant speed, and a steady turn: the curve through the samples keeps to both.
  std::vector<GhostPose> straight, turning;
  for (int i = 0; i < 30; ++i) {
    straight.push_back(at(static_cast<float>(i), 0));
    turning.push_back(at(static_cast<float>(i), 3.0f * static_cast<float>(i)));
  }
  const GhostTrack line = trackOf(straight), turn = trackOf(turning);
  EXPECT_FLOAT_EQ(line.duration(), 2.9f);
  for (float t : {0.05f, 0.73f, 1.234f, 2.85f}) {
    EXPECT_NEAR(line.poseAt(t).position.x, t * 10.0f, 1e-3f) << t;
    EXPECT_NEAR(turn.poseAt(t).rotation.y, quatFromEuler({0, 30.0f * t, 0}).y, 1e-3f) << t;
  }
}

TEST(GhostTrack, HoldsItsEndsOutsideTheRun) {
  std::vector<GhostPose> s;
  for (int i = 0; i < 10; ++i) s.push_back(at(static_cast<float>(i)));
  const GhostTrack t = trackOf(s);
  EXPECT_FLOAT_EQ(t.poseAt(-1.0f).position.x, 0.0f);
  EXPECT_FLOAT_EQ(t.poseAt(std::nanf("")).position.x, 0.0f);
  EXPECT_FLOAT_EQ(t.poseAt(100.0f).position.x, 9.0f);
  EXPECT_TRUE(GhostTrack().empty());
  EXPECT_FLOAT_EQ(GhostTrack().poseAt(1.0f).position.x, 0.0f);
}

TEST(GhostTrack, JumpsWhereTheRunJumpedAndDoesNotSwingOnEitherSide) {
  // A respawn between samples 4 and 5: 400 m in a tenth of a second.
  std::vector<GhostPose> s;
  for (int i = 0; i < 10; ++i) s.push_back(at(i < 5 ? static_cast<float>(i) : 400.0f + static_cast<float>(i)));
  const GhostTrack t = trackOf(s);
  EXPECT_FLOAT_EQ(t.poseAt(0.45f).position.x, 4.0f);    // up to the jump it stays where it was
  EXPECT_FLOAT_EQ(t.poseAt(0.5f).position.x, 405.0f);
  // Either side the neighbour across the jump does not bend the curve.
  EXPECT_NEAR(t.poseAt(0.35f).position.x, 3.5f, 1e-3f);
  EXPECT_NEAR(t.poseAt(0.55f).position.x, 405.5f, 1e-3f);
}

}  // namespace
}  // namespace bd::replay
