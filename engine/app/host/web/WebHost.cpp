#include "engine/app/host/Host.h"

#include <SDL.h>
#include <emscripten.h>

namespace engine::host {
namespace {

// The frame function outlives main: the browser calls it after main returned.
std::function<bool()>& loop_frame() {
  static auto* frame = new std::function<bool()>();
  return *frame;
}

void browser_frame() {
  if (!loop_frame()()) emscripten_cancel_main_loop();
}

}  // namespace

void set_gl_context_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

const char* gl_context_name() { return "WebGL 2"; }

bool may_block() { return false; }

double resident_memory_mb() {
  return EM_ASM_DOUBLE({ return HEAP8.length; }) / 1048576.0;
}

void run_main_loop(std::function<bool()> frame) {
  loop_frame() = std::move(frame);
  // 0 fps: the browser's animation frames pace the loop. Not simulating an endless
  // loop: main returns, and the page keeps calling browser_frame.
  emscripten_set_main_loop(browser_frame, 0, 0);
}

}  // namespace engine::host
