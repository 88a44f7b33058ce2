// SPDX-License-Identifier: Apache-2.0
// Building and evaluating the piecewise-parabolic flight path.
#include "platform/path/parabolic_path.h"

#include <algorithm>
#include <cmath>

namespace bd::path {

namespace {

// Parameter steps per piece in the distance table; an arc is short and smooth, so this keeps the
// constant-speed error far below a millimetre for jump-sized arcs.
constexpr int kTableSteps = 32;
// Points closer than this (metres) are one point.
constexpr float kSamePoint = 1e-5f;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::vec3 bezier(const glm::vec3& p0, const glm::vec3& c, const glm::vec3& p1, float u) {
  float a = 1.0f - u;
  return a * a * p0 + 2.0f * a * u * c + u * u * p1;
}

glm::vec3 bezierDerivative(const glm::vec3& p0, const glm::vec3& c, const glm::vec3& p1, float u) {
  return 2.0f * (1.0f - u) * (c - p0) + 2.0f * u * (p1 - c);
}

// Arc length of the Bezier between parameters a and b: three-point Gauss-Legendre.
float arcLength(const glm::vec3& p0, const glm::vec3& c, const glm::vec3& p1, float a, float b) {
  constexpr float x = 0.7745966692414834f;
  constexpr float w0 = 8.0f / 9.0f, w1 = 5.0f / 9.0f;
  float mid = 0.5f * (a + b), half = 0.5f * (b - a);
  float sum = w0 * glm::length(bezierDerivative(p0, c, p1, mid)) +
              w1 * glm::length(bezierDerivative(p0, c, p1, mid - half * x)) +
              w1 * glm::length(bezierDerivative(p0, c, p1, mid + half * x));
  return sum * half;
}

}  // namespace

ParabolicPath::ParabolicPath(const std::vector<glm::vec3>& input, float speed) {
  for (const auto& p : input) {
    if (!finite(p)) {
      // Not a path: stay at the first point when it is usable.
      m_points.clear();
      if (!input.empty() && finite(input.front())) m_points.push_back(input.front());
      return;
    }
    if (m_points.empty() || glm::length(p - m_points.back()) > kSamePoint) m_points.push_back(p);
  }
  if (m_points.size() < 2 || !(speed > 0.0f) || !std::isfinite(speed)) {
    if (m_points.size() > 1) m_points.resize(1);
    return;
  }

  const std::size_t n = m_points.size() - 1;  // segments
  std::vector<float> h(n);
  std::vector<glm::vec3> d(n);  // unit chord directions
  for (std::size_t i = 0; i < n; ++i) {
    glm::vec3 chord = m_points[i + 1] - m_points[i];
    h[i] = glm::length(chord);
    d[i] = chord / h[i];
  }
  // Tangents with respect to distance: the parabola through each point and its neighbours.
  std::vector<glm::vec3> m(n + 1);
  if (n == 1) {
    m[0] = m[1] = d[0];
  } else {
    for (std::size_t i = 1; i < n; ++i) m[i] = (h[i] * d[i - 1] + h[i - 1] * d[i]) / (h[i - 1] + h[i]);
    m[0] = 2.0f * d[0] - m[1];
    m[n] = 2.0f * d[n - 1] - m[n - 1];
  }

  for (std::size_t i = 0; i < n; ++i) {
    Segment seg;
    seg.start = m_length;
    const glm::vec3& a = m_points[i];
    const glm::vec3& b = m_points[i + 1];
    // Two quadratic pieces meeting at the midpoint of their control points share a tangent there,
    // and leave a and b along m[i] and m[i + 1].
    glm::vec3 c0 = a + (h[i] * 0.25f) * m[i];
    glm::vec3 c1 = b - (h[i] * 0.25f) * m[i + 1];
    glm::vec3 joint = 0.5f * (c0 + c1);
    addPiece(a, c0, joint);
    addPiece(joint, c1, b);
    seg.length = m_length - seg.start;
    m_segments.push_back(seg);
  }
  m_speed = speed;
  m_duration = m_length / speed;
}

void ParabolicPath::addPiece(const glm::vec3& p0, const glm::vec3& c, const glm::vec3& p1) {
  Piece piece{p0, c, p1, m_length, 0.0f, {}};
  piece.cumulative.resize(kTableSteps + 1);
  piece.cumulative[0] = 0.0f;
  for (int k = 0; k < kTableSteps; ++k) {
    float a = float(k) / kTableSteps, b = float(k + 1) / kTableSteps;
    piece.cumulative[std::size_t(k + 1)] = piece.cumulative[std::size_t(k)] + arcLength(p0, c, p1, a, b);
  }
  piece.length = piece.cumulative.back();
  m_length += piece.length;
  m_pieces.push_back(std::move(piece));
}

float ParabolicPath::segmentLength(std::size_t segment) const {
  return segment < m_segments.size() ? m_segments[segment].length : 0.0f;
}

float ParabolicPath::segmentDuration(std::size_t segment) const {
  return m_speed > 0.0f ? segmentLength(segment) / m_speed : 0.0f;
}

float ParabolicPath::timeAtPoint(std::size_t index) const {
  if (m_speed <= 0.0f || index == 0) return 0.0f;
  if (index >= m_segments.size()) return m_duration;
  return m_segments[index].start / m_speed;
}

const ParabolicPath::Piece& ParabolicPath::locate(float time, float& u) const {
  float distance = std::isfinite(time) ? std::clamp(time, 0.0f, m_duration) * m_speed : 0.0f;
  distance = std::min(distance, m_length);
  auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), distance,
                             [](float d, const Piece& p) { return d < p.start; });
  const Piece& piece = *(it == m_pieces.begin() ? it : it - 1);
  float local = std::clamp(distance - piece.start, 0.0f, piece.length);
  auto k = std::upper_bound(piece.cumulative.begin(), piece.cumulative.end(), local);
  std::size_t hi = std::min<std::size_t>(std::size_t(k - piece.cumulative.begin()), kTableSteps);
  std::size_t lo = hi == 0 ? 0 : hi - 1;
  float span = piece.cumulative[hi] - piece.cumulative[lo];
  float frac = span > 0.0f ? (local - piece.cumulative[lo]) / span : 0.0f;
  u = std::clamp((float(lo) + frac) / kTableSteps, 0.0f, 1.0f);
  return piece;
}

glm::vec3 ParabolicPath::position(float time) const {
  if (m_pieces.empty()) return m_points.empty() ? glm::vec3(0.0f) : m_points.front();
  if (!(time > 0.0f)) return m_points.front();
  if (time >= m_duration) return m_points.back();
  float u;
  const Piece& p = locate(time, u);
  return bezier(p.p0, p.c, p.p1, u);
}

glm::vec3 ParabolicPath::tangent(float time) const {
  if (m_pieces.empty()) return glm::vec3(0.0f, 0.0f, 1.0f);
  float u;
  const Piece& p = locate(time, u);
  glm::vec3 t = bezierDerivative(p.p0, p.c, p.p1, u);
  float len = glm::length(t);
  if (len > 1e-6f) return t / len;
  glm::vec3 chord = p.p1 - p.p0;
  return glm::length(chord) > 0.0f ? glm::normalize(chord) : glm::vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace bd::path
