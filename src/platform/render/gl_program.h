#pragma once
// SPDX-License-Identifier: Apache-2.0
// A linked GLSL program with its uniform locations looked up once by name (internal to the
// renderer; needs a current GL context).
#include <epoxy/gl.h>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <unordered_map>

namespace bd {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; on failure logs the compiler's message under `name` and returns false.
  bool build(const std::string& name, const std::string& vertex, const std::string& fragment);
  void use() const { glUseProgram(m_id); }
  GLuint id() const { return m_id; }
  // -1 when the program has no such (active) uniform.
  GLint location(const std::string& name);

  void set(const std::string& name, int v) { if (GLint l = location(name); l >= 0) glUniform1i(l, v); }
  void set(const std::string& name, float v) { if (GLint l = location(name); l >= 0) glUniform1f(l, v); }
  void set(const std::string& name, const glm::vec2& v) { if (GLint l = location(name); l >= 0) glUniform2f(l, v.x, v.y); }
  void set(const std::string& name, const glm::vec3& v) { if (GLint l = location(name); l >= 0) glUniform3f(l, v.x, v.y, v.z); }
  void set(const std::string& name, const glm::vec4& v) { if (GLint l = location(name); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w); }
  void set(const std::string& name, const glm::mat3& m) { if (GLint l = location(name); l >= 0) glUniformMatrix3fv(l, 1, GL_FALSE, &m[0][0]); }
  void set(const std::string& name, const glm::mat4& m) { if (GLint l = location(name); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, &m[0][0]); }

 private:
  GLuint m_id = 0;
  std::unordered_map<std::string, GLint> m_locations;
};

}  // namespace bd
