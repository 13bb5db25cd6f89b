// Where OpenGL comes from: libepoxy on the desktop (GL 3.3 core or GLES 3), the browser's
// WebGL 2 (a GLES 3.0 context) through emscripten's own headers. Everything that draws
// includes this header instead of a loader's, and asks these helpers instead of the loader.
#pragma once
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

// True for a desktop GL context, false for GLES / WebGL.
bool is_desktop_gl();
// The context's version as major * 10 + minor (33 for GL 3.3, 30 for GLES 3.0).
int gl_version();
bool has_extension(const char* name);

}  // namespace engine::gl
