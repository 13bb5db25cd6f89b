// Host: what differs between the desktop and the browser for a windowed run, in one
// place. The desktop runs its own frame loop and may block waiting for events; the
// browser owns the loop (one call per animation frame), must never block, offers a
// GLES 3.0 (WebGL 2) context instead of GL 3.3 core, and has no /proc.
//
//   engine::host::set_gl_context_attributes();   // before SDL_CreateWindow
//   engine::host::run_main_loop([&] { return window.frame(); });
//
// In the browser run_main_loop returns at once and `frame` is called later, after
// main has returned: what it uses must live on the heap, not on main's stack.
#pragma once
#include <functional>

namespace engine::host {

// SDL_GL attributes of the context the renderer expects on this host.
void set_gl_context_attributes();
// Human-readable name of that context, for error messages.
const char* gl_context_name();
// Whether the frame loop may sleep or wait for events (never in a browser tab).
bool may_block();
// Resident memory of the process in MB (0 where the host cannot tell).
double resident_memory_mb();
// Calls `frame` once per frame until it returns false.
void run_main_loop(std::function<bool()> frame);

}  // namespace engine::host
