/*
 * Turns shader bodies into linked GL programs and looks up their uniforms. A build picks the
 * header for the current context, compiles the vertex then the fragment stage, links them, and
 * stores the program id only once all of that has succeeded. The id and the cached uniform
 * locations belong together, so releasing drops both. Building, releasing and first lookups of a
 * uniform call GL and need the context current.
 */
#include "engine/render/gl/GlShader.h"

#include "engine/render/gl/GlApi.h"

#include <vector>

namespace engine {
namespace {

std::string info_log(GLuint object, bool is_program) {
  GLint len = 0;
  if (is_program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
  // GL's length counts the terminating null, so 1 means an empty log.
  if (len <= 1) return "(no log)";
  std::vector<char> buf(static_cast<size_t>(len));
  if (is_program) glGetProgramInfoLog(object, len, nullptr, buf.data());
  else glGetShaderInfoLog(object, len, nullptr, buf.data());
  std::string s(buf.data());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\0')) s.pop_back();
  return s;
}

// Returns 0 on failure, with the driver's log in `log`; otherwise the caller must delete the
// shader.
GLuint compile(GLenum stage, const std::string& source, std::string* log) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = GL_FALSE;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    *log = info_log(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlslDialect current_glsl_dialect() { return engine::gl::is_desktop_gl() ? GlslDialect::Desktop330 : GlslDialect::Es300; }

std::string glsl_header(GlslDialect dialect) {
  if (dialect == GlslDialect::Desktop330) return "#version 330 core\n";
  // sampler2DShadow has no default precision in GLSL ES.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
  if (this != &o) {
    release();
    id_ = o.id_;
    uniforms_ = std::move(o.uniforms_);
    // Ownership has moved; a non-zero id here would make o's destructor delete this program.
    o.id_ = 0;
  }
  return *this;
}

bool GlProgram::build(std::string_view name, std::string_view vertex_body, std::string_view fragment_body,
                      std::string* error) {
  // Dropped before compiling, so a failed rebuild leaves no program rather than the previous one.
  release();
  std::string header = glsl_header(current_glsl_dialect());
  std::string log;
  // The header goes first because GLSL requires #version ahead of any other code.
  GLuint vs = compile(GL_VERTEX_SHADER, header + std::string(vertex_body), &log);
  if (!vs) {
    if (error) *error = "shader program '" + std::string(name) + "': vertex shader does not compile: " + log;
    return false;
  }
  GLuint fs = compile(GL_FRAGMENT_SHADER, header + std::string(fragment_body), &log);
  if (!fs) {
    glDeleteShader(vs);
    if (error) *error = "shader program '" + std::string(name) + "': fragment shader does not compile: " + log;
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The program keeps what it needs; the shader objects can go now.
  glDetachShader(p, vs);
  glDetachShader(p, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (error) *error = "shader program '" + std::string(name) + "' does not link: " + info_log(p, true);
    glDeleteProgram(p);
    return false;
  }
  id_ = p;
  return true;
}

void GlProgram::release() {
  if (id_) glDeleteProgram(id_);
  id_ = 0;
  // Locations hold for one linked program only; the next build may assign others.
  uniforms_.clear();
}

int GlProgram::uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = id_ ? glGetUniformLocation(id_, name) : -1;
  // A miss is cached as -1 too, so absent names query GL just once per build.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace engine
