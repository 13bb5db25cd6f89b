/*
 * Backs the host interface with a native process: a GL 3.3 core context, a frame loop that blocks
 * its caller, and memory figures from /proc.
 */
#include "engine/app/host/Host.h"

#include <SDL.h>
#include <unistd.h>

#include <fstream>

namespace engine::host {

void set_gl_context_attributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
}

const char* gl_context_name() { return "OpenGL 3.3"; }

bool may_block() { return true; }

double resident_memory_mb() {
  std::ifstream statm("/proc/self/statm");
  // Stays zero if statm cannot be opened, so the result is 0.
  long pages_total = 0, pages_resident = 0;
  statm >> pages_total >> pages_resident;
  // statm counts pages: 25600 pages of 4096 bytes give 100 MB.
  return pages_resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

void run_main_loop(std::function<bool()> frame) {
  // Returns only after `frame` yields false, so captured stack variables stay alive.
  while (frame()) {
  }
}

}  // namespace engine::host
