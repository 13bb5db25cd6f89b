// UiRenderer: draws the scene's UI (Text, Image, Button, Slider) with Dear ImGui
// over the 3D picture and makes it respond to mouse, touch and keys.
//
// Layout and hit-testing follow UiLayout.h (1280x720 canvas fitted to the window,
// anchors, parent rects, layer order); presses, clicks, holds and slider drags
// follow UiInteraction.h. Everything is drawn into one draw list of one full-screen,
// transparent ImGui window, so a frame of UI costs one ImGui window. Overlays of the
// layers above (UiOverlay.h) draw into the same list, after the scene UI.
//
// The caller owns the window and the GL context (current from init to shutdown):
//   ui.init(window, gl_context, "assets");
//   ui.texture_lookup = [&](const std::string& n) { return renderer.texture_id(n); };
//   per event: ui.process_event(ev);
//   per frame, after the 3D scene: ui.begin_frame(); ui.draw_scene_ui(engine, w, h);
//                                  ui.draw_overlays(w, h); ui.end_frame(); then swap.
// Textures by name come from assets/ui first (the UI's own images), then from
// texture_lookup; with neither, Images draw as plain shapes in their colour.
#pragma once
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/imgui/UiDrawKit.h"
#include "engine/ui/imgui/UiInput.h"
#include "engine/ui/imgui/UiInteraction.h"
#include "engine/ui/imgui/UiLayout.h"
#include "engine/ui/imgui/UiOverlay.h"
#include "engine/ui/imgui/UiTextures.h"

struct ImGuiContext;

namespace engine {

class Engine;

class UiRenderer {
 public:
  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // ImGui context, SDL2 and OpenGL 3 backends, fonts. False (logged) on failure.
  bool init(SDL_Window* window, void* gl_context, const std::string& asset_dir);
  void shutdown();
  bool ready() const { return context_ != nullptr; }

  void process_event(const SDL_Event& event);
  void begin_frame();
  // Lays out, handles the frame's presses, and draws the scene's UI. w, h: the
  // window's size (points or drawable pixels; drawing follows ImGui's display).
  void draw_scene_ui(Engine& engine, int window_w, int window_h);
  // Draws the overlays, in the order they were added, over the scene UI.
  void draw_overlays(int window_w, int window_h);
  // Renders the frame's UI into the framebuffer bound now (after the 3D scene).
  void end_frame();
  // True while the mouse is over, or pressed on, something of the UI.
  bool wants_mouse() const;

  // GL texture by asset name for Image.texture and the control images.
  std::function<unsigned(const std::string&)> texture_lookup;
  unsigned texture(const std::string& name);

  // Overlays are drawn in the order added; each stays the caller's and must
  // outlive this renderer's use of it (remove it, or shut the renderer down first).
  void add_overlay(UiOverlay* overlay);
  void remove_overlay(UiOverlay* overlay);

  const UiDrawKit& kit() const { return kit_; }
  UiInput& input() { return input_; }
  const UiLayout& layout() const { return layout_; }
  const UiInteraction& interaction() const { return interaction_; }

  // The renderer whose frame is open (between begin_frame and end_frame).
  static UiRenderer* current();

 private:
  void draw_items(float scale);
  void draw_button(const UiItem& item, float scale);
  void draw_slider(const UiItem& item, float scale);
  void draw_image(const UiItem& item);
  void draw_text(const UiItem& item, float scale);
  bool any_modal() const;

  ImGuiContext* context_ = nullptr;
  SDL_Window* window_ = nullptr;
  std::string asset_dir_;
  bool device_ready_ = false;  // the backend made its GL objects (first frame)
  bool in_frame_ = false;
  bool scene_drawn_ = false;
  UiDrawKit kit_;
  UiTextures ui_textures_;
  UiInput input_;
  UiInteraction interaction_;
  UiLayout layout_;
  std::vector<UiOverlay*> overlays_;
};

}  // namespace engine
