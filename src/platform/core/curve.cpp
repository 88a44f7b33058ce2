// SPDX-License-Identifier: Apache-2.0
#include "platform/core/curve.h"

#include <algorithm>
#include <cmath>

namespace bd {

// Turns a list of keys into a function of time. The constructor drops keys whose time or value is
// not finite and sorts the rest, and evaluate depends on both: its binary search needs the order.
// Keys of equal time stay in the order given.
Curve::Curve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) {
  m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(),
                              [](const CurveKey& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); }),
               m_keys.end());
  std::stable_sort(m_keys.begin(), m_keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  const float slope = (t1 != t0) ? (v1 - v0) / (t1 - t0) : 0.0f;
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::easeInOut(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::constant(float v) { return Curve({{0, v, 0, 0}, {1, v, 0, 0}}); }

float Curve::evaluate(float t) const {
  if (m_keys.empty()) return 0.0f;
  // NaN would fail both range checks below and send the search to end(). Positive infinity also
  // gets the first value, not the last.
  if (!std::isfinite(t)) return m_keys.front().value;
  if (t <= m_keys.front().time) return m_keys.front().value;
  if (t >= m_keys.back().time) return m_keys.back().value;
  // Here t lies strictly between the first and last times, so the key found has a neighbour before
  // it and is never end().
  auto it = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                             [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  const float dt = b.time - a.time;
  if (dt <= 0.0f) return b.value;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;  // stepped key
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace bd
