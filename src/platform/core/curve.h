#pragma once
// SPDX-License-Identifier: Apache-2.0
// Easing curves set in scene data: keys of (time, value, in-tangent, out-tangent), evaluated with
// cubic Hermite segments and held flat outside the first and last key.
#include <string>
#include <vector>

namespace bd {

struct CurveKey {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<CurveKey> keys);
  static Curve linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  static Curve easeInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  static Curve constant(float v);

  float evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return m_keys; }
  bool empty() const { return m_keys.empty(); }

 private:
  std::vector<CurveKey> m_keys;
};

}  // namespace bd
