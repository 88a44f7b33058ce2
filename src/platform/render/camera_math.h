#pragma once
// SPDX-License-Identifier: Apache-2.0
// Camera matrices for the game's world (x right, y up, z forward): a camera with the identity
// rotation looks along +z with +x to its right. Projection depth is the GPU's -1..1 range.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace bd {

glm::mat4 cameraView(const glm::vec3& position, const glm::quat& rotation);
// Vertical field of view in degrees; aspect is width / height.
glm::mat4 cameraProjection(float fovYDegrees, float aspect, float nearClip, float farClip);

// The six planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a view-projection matrix.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& viewProjection);
bool sphereInFrustum(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius);

}  // namespace bd
