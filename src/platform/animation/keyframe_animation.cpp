// SPDX-License-Identifier: Apache-2.0
#include "platform/animation/keyframe_animation.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// Where in one pass of `d` seconds the cycle is after `t` seconds of playing.
float cycleTime(float t, float d, AnimationWrap wrap) {
  // The negated test also catches a NaN length. A cycle without length stays at 0, which keeps
  // fmod from dividing by zero.
  if (!(d > 0.0f) || !std::isfinite(t)) return 0.0f;
  switch (wrap) {
    case AnimationWrap::Once:
      return std::clamp(t, 0.0f, d);
    case AnimationWrap::Loop: {
      const float u = std::fmod(t, d);
      // fmod keeps the sign of t, and a negative speed makes t negative: with d = 4, t = -1
      // becomes 3.
      return u < 0.0f ? u + d : u;
    }
    case AnimationWrap::PingPong: {
      float u = std::fmod(t, 2.0f * d);
      if (u < 0.0f) u += 2.0f * d;
      // A full cycle is there and back, 2d long. With d = 4, t = 5 lies on the way back and gives
      // 3.
      return u > d ? 2.0f * d - u : u;
    }
  }
  return 0.0f;
}

}  // namespace

PoseKey KeyframeAnimation::sample(float seconds) const {
  if (keys.empty()) return {};
  const float t = cycleTime(seconds, duration(), wrap);
  // Holds the first pose until its time comes, and guarantees that a key precedes the one found
  // below.
  if (t <= keys.front().time) return keys.front();
  // The first key later than t; the pose lies between it and the one before.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const PoseKey& k) { return v < k.time; });
  if (next == keys.end()) return keys.back();
  const PoseKey& a = *(next - 1);
  const PoseKey& b = *next;
  const float span = b.time - a.time;
  // With keys at 2 and 4 seconds, t = 3 gives 0.5.
  const float f = span > 0.0f ? (t - a.time) / span : 1.0f;
  PoseKey out;
  out.time = t;
  out.position = glm::mix(a.position, b.position, f);
  // Blending goes through quaternions, so a turn from 350 to 10 degrees passes 0 rather than 180.
  out.rotation = eulerFromQuat(glm::slerp(quatFromEuler(a.rotation), quatFromEuler(b.rotation), f));
  return out;
}

void KeyframeAnimation::apply() const {
  if (keys.empty()) return;
  const PoseKey pose = sample(m_time);
  Transform& tr = transform();
  tr.setLocalPosition(pose.position);
  if (animateRotation) tr.setLocalEulerAngles(pose.rotation);
}

void KeyframeAnimation::onCreate() {
  // sample() searches by time and duration() reads the last key, so both need sorted keys. The
  // stable sort keeps keys of equal time in their given order.
  std::stable_sort(keys.begin(), keys.end(), [](const PoseKey& a, const PoseKey& b) { return a.time < b.time; });
}

void KeyframeAnimation::onFrame() {
  // m_time is not wrapped here; sample() folds it into the cycle.
  m_time += Time::deltaTime() * speed;
  apply();
}

void PoseKey::describe(TypeBuilder<PoseKey>& t) {
  t.field("time", &PoseKey::time).field("position", &PoseKey::position).field("rotation", &PoseKey::rotation);
}

void KeyframeAnimation::describe(TypeBuilder<KeyframeAnimation>& t) {
  t.field("keys", &KeyframeAnimation::keys)
      .field("wrap", &KeyframeAnimation::wrap)
      .field("animateRotation", &KeyframeAnimation::animateRotation)
      .field("speed", &KeyframeAnimation::speed)
      .property("time", &KeyframeAnimation::time)
      .op("Rewind", &KeyframeAnimation::Rewind);
}

void registerAnimationTypes() {
  Registry& r = Registry::get();
  // These numbers repeat the values of the enum and must stay in step with it.
  r.addEnum<AnimationWrap>("AnimationWrap", {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}});
  r.add<PoseKey>("PoseKey");
  r.add<KeyframeAnimation>("KeyframeAnimation");
}

}  // namespace bd
