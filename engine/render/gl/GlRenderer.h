// GlRenderer: the forward renderer of the windowed runtime (OpenGL 3.3 core on
// desktop, OpenGL ES 3.0 on Android; the shaders are written for both).
//
// Each render() draws every enabled MeshRenderer of an object active in the
// hierarchy, through the active, enabled Camera of highest depth (ties: the one
// latest in scene order) or, with none, a default view of the origin from
// (0, 15, -25). Lighting is one sun with a shadow map fitted around the near part
// of the view, a sky/ground ambient term and distance fog towards the camera's
// clear colour. Materials: colour x main texture (tiling and offset applied to
// the UVs); `unlit` gives a flat, glowing look without shading or shadows
// (fog still applies); colour alpha < 1 draws blended after the opaque objects,
// back to front, without depth writes. Unlit and blended objects cast no shadow.
// Objects whose bounding sphere lies outside the view (beyond the far clip
// included) are not drawn at all.
//
// The caller owns the window and its GL context: init() and everything after it
// need that context current; shutdown() (or the destructor) must run before the
// context goes. A frame of the windowed runtime:
//
//   renderer.render(engine, drawable_w, drawable_h);   // then the UI on top
//   if (want_screenshot) renderer.save_png(path, drawable_w, drawable_h);
//   SDL_GL_SwapWindow(window);
#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Binding.h"

namespace engine {

class Engine;
class GlTextureCache;
class GpuPassTimer;

// Counters of the last render(), for the debug overlay. Draw calls and
// triangles include the shadow pass.
struct RenderStats {
  int draw_calls = 0;
  int triangles = 0;
  double cpu_ms = 0;  // issuing the draws, not executing them (see pass_timer())
};

struct RenderSettings {
  Vec3 sun_direction = normalize(Vec3{-0.5f, -1.0f, 0.3f});  // the way sunlight travels
  Color sun_color{0.95f, 0.90f, 0.80f, 1};
  Color ambient_sky{0.55f, 0.58f, 0.65f, 1};     // ambient on surfaces facing up
  Color ambient_ground{0.32f, 0.30f, 0.27f, 1};  // ... and facing down
  bool shadows = true;
  int shadow_map_size = 2048;   // texels per side (a change takes effect at the next frame)
  bool shadow_wide_filter = true;  // soft shadow edges over 3x3 texels, else 2x2
  float shadow_distance = 60;   // metres of the view that receive shadows
  int max_anisotropy = 8;       // texture filtering on GPUs (1: off); read by init()
  float fog_start = 0.35f;      // fractions of the camera's far clip
  float fog_end = 0.9f;
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Builds shaders, meshes and the shadow map in the current context; textures
  // are read from `asset_dir`/textures/. False with a message when the context
  // is missing or too old, or a shader does not compile or link.
  bool init(const std::string& asset_dir, std::string* error);
  void shutdown();
  bool ready() const;

  // Draws the world into the framebuffer bound at the call (the window's),
  // `width` x `height` pixels (the drawable size, not window points).
  void render(Engine& engine, int width, int height);

  // Writes what render() drew (the back buffer: call before swapping) as PNG.
  bool save_png(const std::string& path, int width, int height);
  // The same from another framebuffer (0: the window's back buffer), e.g. one the
  // caller composed the UI into.
  bool save_png(const std::string& path, int width, int height, unsigned framebuffer);

  // GL texture for an asset name (loaded on first use; a checker if missing).
  unsigned texture_id(const std::string& name);
  GlTextureCache& textures();

  const RenderStats& stats() const;
  RenderSettings& settings();
  // Execution times of the shadow and world passes (and of the caller's own
  // passes, which it times with the same timer).
  GpuPassTimer& pass_timer();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
