#pragma once
// SPDX-License-Identifier: Apache-2.0
// Flight arcs for the parabolic path follower: a smooth curve through an ordered list of points,
// flown at a constant travel speed. Pure math; the follower behaviour that moves the bus along it
// lives with the runtime's behaviours.
//
// The curve: between each pair of consecutive points lie two parabolic pieces (quadratic Bezier
// arcs) that meet half-way with a common tangent. The tangent at each inner point is that of the
// parabola through it and its two neighbours (chord-length spacing), and at each end that of the
// parabola through the first or last three points; with only two points the path is the straight
// line between them. So the curve passes through every point, its tangent is continuous everywhere,
// and three points taken from a thrown body's arc give back that arc's shape.
//
// Timing: each segment lasts its arc length / speed, and the path is flown at that constant speed.
// Degenerate input (fewer than two distinct points, speed <= 0, a non-finite point or speed) gives a
// zero-duration path that stays at the first point (the origin when there is none or it is not finite).
// Consecutive repeated points are merged first.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace bd::path {

class ParabolicPath {
 public:
  ParabolicPath() = default;  // empty: zero duration at the origin
  ParabolicPath(const std::vector<glm::vec3>& points, float speed);

  bool empty() const { return m_pieces.empty(); }  // true for every degenerate path
  float duration() const { return m_duration; }    // seconds
  float length() const { return m_length; }        // metres
  float speed() const { return m_speed; }          // m/s; 0 for a degenerate path

  // The distinct points the path runs through, in order.
  const std::vector<glm::vec3>& points() const { return m_points; }
  std::size_t segmentCount() const { return m_segments.size(); }
  float segmentLength(std::size_t segment) const;
  float segmentDuration(std::size_t segment) const;
  // Time at which the path reaches points()[index].
  float timeAtPoint(std::size_t index) const;

  // Position and unit facing direction at `time` seconds, clamped to [0, duration()]. The tangent
  // of a degenerate path is +Z.
  glm::vec3 position(float time) const;
  glm::vec3 tangent(float time) const;

 private:
  // One quadratic Bezier arc with a table from distance along it to its parameter.
  struct Piece {
    glm::vec3 p0, c, p1;
    float start = 0.0f;   // metres along the whole path
    float length = 0.0f;  // metres
    std::vector<float> cumulative;  // metres from p0 at evenly spaced parameters
  };
  struct Segment {
    float length = 0.0f;
    float start = 0.0f;  // metres along the whole path
  };

  void addPiece(const glm::vec3& p0, const glm::vec3& c, const glm::vec3& p1);
  // Piece and its parameter reached after `time` seconds.
  const Piece& locate(float time, float& u) const;

  std::vector<glm::vec3> m_points;
  std::vector<Segment> m_segments;
  std::vector<Piece> m_pieces;
  float m_length = 0.0f;
  float m_duration = 0.0f;
  float m_speed = 0.0f;
};

}  // namespace bd::path
