/*
 * Answers what kind of context is current, its version and its extensions, from fixed values and
 * GL queries under emscripten and from libepoxy elsewhere.
 */
#include "engine/render/gl/GlApi.h"

#include <cstring>

namespace engine::gl {

#ifdef __EMSCRIPTEN__
bool is_desktop_gl() { return false; }
// WebGL 2 corresponds to GLES 3.0, written as 3 * 10 + 0.
int gl_version() { return 30; }
// WebGL names its extensions with or without the "GL_" prefix: compare without it.
static const char* without_gl_prefix(const char* s) { return std::strncmp(s, "GL_", 3) == 0 ? s + 3 : s; }
bool has_extension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    // glGetStringi returns null on an error, hence the test before comparing.
    if (ext && std::strcmp(without_gl_prefix(ext), without_gl_prefix(name)) == 0) return true;
  }
  return false;
}
#else
bool is_desktop_gl() { return epoxy_is_desktop_gl(); }
int gl_version() { return epoxy_gl_version(); }
bool has_extension(const char* name) { return epoxy_has_gl_extension(name); }
#endif

}  // namespace engine::gl
