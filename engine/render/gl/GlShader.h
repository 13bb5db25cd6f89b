// GlShader: compiling and linking GLSL programs for desktop GL 3.3 core and
// OpenGL ES 3.0 from one source.
//
// Shader bodies are written in the common subset of GLSL 3.30 and GLSL ES 3.00
// (in/out, layout locations, texture()); the `#version` line and the ES precision
// statements are put in front at run time, chosen from the current context.
//
//   GlProgram p;  std::string err;
//   if (!p.build("forward", vs_body, fs_body, &err)) return fail(err);
//   glUseProgram(p.id());  glUniform4f(p.uniform("u_color"), ...);
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

enum class GlslDialect { Desktop330, Es300 };

// The dialect of the context current on this thread (needs a current context).
GlslDialect current_glsl_dialect();
// "#version 330 core" or "#version 300 es" plus default precisions.
std::string glsl_header(GlslDialect dialect);

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram() { release(); }
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  GlProgram(GlProgram&& o) noexcept : id_(o.id_), uniforms_(std::move(o.uniforms_)) { o.id_ = 0; }
  GlProgram& operator=(GlProgram&& o) noexcept;

  // Compiles both stages with the header of the current context and links them.
  // On failure: false, `error` names the program and the stage and carries the
  // driver's log, and nothing is kept.
  bool build(std::string_view name, std::string_view vertex_body, std::string_view fragment_body,
             std::string* error);
  void release();

  unsigned id() const { return id_; }
  // Location of a uniform (-1 when the program has none of that name; GL ignores -1).
  int uniform(const char* name);

 private:
  unsigned id_ = 0;
  std::unordered_map<std::string, int> uniforms_;
};

}  // namespace engine
