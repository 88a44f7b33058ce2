// SPDX-License-Identifier: Apache-2.0
#include "platform/render/gl_program.h"

#include <vector>

#include "platform/core/log.h"

namespace bd {
namespace {

// Turns a pair of GLSL sources into a linked program and remembers where its uniforms live. build
// sends both stages through compile, which logs a failure and returns 0, then links them into
// m_id, which the destructor frees. location fills a cache that keeps misses as well, so build has
// to succeed before the first lookup: a name asked for earlier would stay at -1.
GLuint compile(GLenum type, const std::string& source, const std::string& name) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // A reported length of 0 still gives one zero byte, so msg.data() can be appended as an empty
    // string.
    std::vector<char> msg(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, msg.data());
    log::error("shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
               " does not compile: " + msg.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (m_id) glDeleteProgram(m_id);
}

bool GlProgram::build(const std::string& name, const std::string& vertex, const std::string& fragment) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, name);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, name);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  m_id = glCreateProgram();
  glAttachShader(m_id, vs);
  glAttachShader(m_id, fs);
  glLinkProgram(m_id);
  // GL only marks an attached shader for deletion and frees it along with the program, so neither
  // outcome of the link needs more shader cleanup.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(m_id, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(m_id, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> msg(static_cast<std::size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(m_id, len, nullptr, msg.data());
    log::error("shader " + name + " does not link: " + msg.data());
    glDeleteProgram(m_id);
    // Zero stops the destructor from deleting the program a second time.
    m_id = 0;
    return false;
  }
  return true;
}

GLint GlProgram::location(const std::string& name) {
  if (auto it = m_locations.find(name); it != m_locations.end()) return it->second;
  const GLint l = m_id ? glGetUniformLocation(m_id, name.c_str()) : -1;
  m_locations.emplace(name, l);
  return l;
}

}  // namespace bd
