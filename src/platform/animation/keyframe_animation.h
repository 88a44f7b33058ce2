#pragma once
// SPDX-License-Identifier: Apache-2.0
// Keyed animation of an object's local position (and, when asked, its rotation) over game time:
// moving platforms, swinging barriers, lifts. The keys are poses at seconds from the start of a
// cycle; between keys the pose is blended linearly (rotations along the shorter arc). The cycle
// plays once, loops or goes back and forth. The behaviour's own enabled flag starts and stops it,
// so a platform placed with the behaviour disabled stands still until the game turns it on.
#include "platform/core/registry.h"

#include <vector>

namespace bd {

// One pose of the animated object, relative to its parent.
struct PoseKey {
  float time = 0.0f;          // seconds of game time from the start of the cycle
  Vec3 position{0, 0, 0};     // local position, metres
  Vec3 rotation{0, 0, 0};     // local Euler angles, degrees (used when animateRotation is set)
  static void describe(TypeBuilder<PoseKey>& t);
};

// What happens after the last key: stop there, start again from the first, or play backwards.
enum class AnimationWrap { Once = 0, Loop = 1, PingPong = 2 };

class KeyframeAnimation : public Behaviour {
 public:
  std::vector<PoseKey> keys;            // in increasing time; sorted when the object is created
  AnimationWrap wrap = AnimationWrap::PingPong;
  bool animateRotation = false;         // false: only the position is keyed
  float speed = 1.0f;                   // playback rate; 0 holds the pose

  // Seconds of game time played since the start (or the last rewind), times the speed.
  float time() const { return m_time; }
  // Length of one pass through the keys, seconds.
  float duration() const { return keys.empty() ? 0.0f : keys.back().time; }
  // Goes back to the first key; the pose follows on the next frame it plays.
  void Rewind() { m_time = 0.0f; }
  // The pose after `seconds` of playing, with the cycle wrapped as set. Without keys: a zero pose.
  PoseKey sample(float seconds) const;

  void onCreate() override;
  void onFrame() override;
  static void describe(TypeBuilder<KeyframeAnimation>& t);

 private:
  void apply() const;
  float m_time = 0.0f;
};

void registerAnimationTypes();

}  // namespace bd
