// SPDX-License-Identifier: Apache-2.0
#include "platform/render/camera_math.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace bd {

// Undoes the camera's placement, then flips z. A camera at (0, 0, -5) with no rotation sees the
// world origin at z = 5 after the inverse and at -5 after the flip, five units ahead.
glm::mat4 cameraView(const glm::vec3& position, const glm::quat& rotation) {
  const glm::mat4 worldFromCamera = glm::translate(glm::mat4(1), position) * glm::mat4_cast(rotation);
  // The GPU's view space looks along -z, so the camera's forward (+z) is mirrored onto it.
  return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(worldFromCamera);
}

glm::mat4 cameraProjection(float fovYDegrees, float aspect, float nearClip, float farClip) {
  // Near is fixed before far, whose minimum is built from it; equal planes would divide by zero in
  // the depth terms.
  nearClip = glm::max(nearClip, 0.001f);
  farClip = glm::max(farClip, nearClip * 1.001f);
  return glm::perspective(glm::radians(glm::clamp(fovYDegrees, 1.0f, 179.0f)),
                          glm::max(aspect, 0.01f), nearClip, farClip);
}

// GLM indexes by column first, so m[0][0], m[1][0] and so on gather a row. A visible point has -w
// <= x <= w, so row 3 plus or minus another row gives one plane.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
  const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  std::array<glm::vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  // Unit normals make the plane sum a true distance, which sphereInFrustum compares with a radius.
  for (auto& plane : p) {
    const float len = glm::length(glm::vec3(plane));
    if (len > 0) plane /= len;
  }
  return p;
}

// Tests one plane at a time, so a sphere just outside a corner can still pass; one that is inside
// is not rejected.
bool sphereInFrustum(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float radius) {
  for (const auto& p : planes) {
    if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
  }
  return true;
}

}  // namespace bd
