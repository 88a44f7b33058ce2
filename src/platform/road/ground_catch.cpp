// SPDX-License-Identifier: Apache-2.0
#include "platform/road/ground_catch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace bd {

namespace {

constexpr float kMaxCatchMargin = 2000.0f;  // metres, as the ground's own
constexpr long kMaxCatchCells = 4000000;    // a huge road gets a coarser trace rather than more memory

float catchFiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Distance on the ground plan from p to the segment a-b.
float flatDistanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
  const Vec2 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

}  // namespace

MeshData layGroundCatch(const RoadLayout& layout, const GroundCatchPlan& plan) {
  MeshData out;
  if (layout.samples.empty()) return out;
  Vec2 lo(1e30f), hi(-1e30f);
  for (const RoadSample& x : layout.samples) {
    lo = glm::min(lo, Vec2(x.position.x, x.position.z));
    hi = glm::max(hi, Vec2(x.position.x, x.position.z));
  }
  const float margin = std::clamp(catchFiniteOr(plan.margin, 0.0f), 0.0f, kMaxCatchMargin);
  const float clearance = std::max(catchFiniteOr(plan.clearance, 0.0f), 0.0f);
  lo -= Vec2(margin);
  hi += Vec2(margin);
  float cell = std::max(catchFiniteOr(plan.cell, 1.0f), 0.25f);
  cell = std::max(cell, std::sqrt((hi.x - lo.x) * (hi.y - lo.y) / static_cast<float>(kMaxCatchCells)));
  const int nx = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / cell)));
  const int nz = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / cell)));
  auto centreOf = [&](int i, int j) {
    return Vec2(lo.x + (static_cast<float>(i) + 0.5f) * cell, lo.y + (static_cast<float>(j) + 0.5f) * cell);
  };

  // The corridor: cells whose every point might lie within reach of the centre line. A cell is
  // kept out of the sheet when its centre is within the reach plus half its diagonal, so the sheet
  // never comes nearer the road than the reach.
  std::vector<char> corridor(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz), 0);
  const float slack = cell * 0.7072f;
  for (std::size_t k = 0; k < layout.samples.size(); ++k) {
    const RoadSample& b = layout.samples[k];
    const RoadSample& a = layout.samples[k == 0 ? 0 : k - 1];
    const float reach = std::max(catchFiniteOr(a.width, 0.0f), catchFiniteOr(b.width, 0.0f)) * 0.5f + clearance + slack;
    const Vec2 pa(a.position.x, a.position.z), pb(b.position.x, b.position.z);
    const Vec2 boxLo = glm::min(pa, pb) - Vec2(reach), boxHi = glm::max(pa, pb) + Vec2(reach);
    const int i0 = std::max(0, static_cast<int>(std::floor((boxLo.x - lo.x) / cell)));
    const int i1 = std::min(nx - 1, static_cast<int>(std::floor((boxHi.x - lo.x) / cell)));
    const int j0 = std::max(0, static_cast<int>(std::floor((boxLo.y - lo.y) / cell)));
    const int j1 = std::min(nz - 1, static_cast<int>(std::floor((boxHi.y - lo.y) / cell)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        char& c = corridor[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i)];
        if (!c && flatDistanceToSegment(centreOf(i, j), pa, pb) <= reach) c = 1;
      }
  }

  // One quad per run of sheet cells in a row, grown down the rows while the run below is the same
  // (a road along the grid leaves a few long strips, so the bus's trigger test meets few triangles).
  const float y = catchFiniteOr(plan.groundY, 0.0f) + catchFiniteOr(plan.height, 0.0f);
  auto emit = [&](int i, int k, int j0, int j1) {
    const float xa = lo.x + static_cast<float>(i) * cell, xb = lo.x + static_cast<float>(k) * cell;
    const float za = lo.y + static_cast<float>(j0) * cell, zb = lo.y + static_cast<float>(j1) * cell;
    const auto base = static_cast<std::uint32_t>(out.positions.size());
    out.positions.insert(out.positions.end(), {{xa, y, za}, {xa, y, zb}, {xb, y, zb}, {xb, y, za}});
    out.normals.insert(out.normals.end(), 4, Vec3(0, 1, 0));
    out.uvs.insert(out.uvs.end(), 4, Vec2(0, 0));
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  std::map<std::pair<int, int>, int> open, next;  // run [i, k) -> the row it started on
  for (int j = 0; j <= nz; ++j) {
    next.clear();
    if (j < nz) {
      const char* row = &corridor[static_cast<std::size_t>(j) * static_cast<std::size_t>(nx)];
      for (int i = 0; i < nx;) {
        if (row[i]) {
          ++i;
          continue;
        }
        int k = i;
        while (k < nx && !row[k]) ++k;
        const auto found = open.find({i, k});
        next[{i, k}] = found != open.end() ? found->second : j;
        if (found != open.end()) open.erase(found);
        i = k;
      }
    }
    for (const auto& [run, from] : open) emit(run.first, run.second, from, j);  // not continued: done
    open.swap(next);
  }
  return out;
}

}  // namespace bd
