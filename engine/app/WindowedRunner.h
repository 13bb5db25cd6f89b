// WindowedRunner: the game in a real window. SDL2 window with an OpenGL 3.3 core
// context, the frame loop of Engine.h, the GL renderer, the scene UI and the
// overlays of the layers above (UiOverlay.h) through ImGui, SDL2_mixer sound,
// keyboard/controller/touch input.
//
// Frame: events -> overlays' tick and input -> engine.frame(dt) -> 3D -> scene UI
// -> overlays -> (screenshot) -> swap.
// Pacing: vsync where the display offers it, else a sleep to 60 fps, so a menu or
// a paused level costs little. Losing focus or being minimised calls the
// `on_focus_lost` hook (the game pauses) and mutes sound; while minimised no
// frame runs at all.
//
//   WindowedRunner w(engine, hooks);
//   if (!w.open(config, &err)) ...;
//   while (w.frame()) {}
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/GraphicsConfig.h"
#include "engine/ui/imgui/UiOverlay.h"

namespace engine {

class Engine;

struct WindowConfig {
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  std::string title = "SiteDrive";
  std::string asset_dir = "assets";
  // Scripted runs (screenshots, scenarios): every frame advances exactly 1/60 s,
  // and focus changes neither pause the game nor mute it.
  bool fixed_frame_time = false;
  GraphicsConfig graphics;
};

struct WindowHooks {
  std::function<void()> on_focus_lost;
  // Drawn over the scene UI in this order (the last lies on top); each must
  // outlive the runner.
  std::vector<UiOverlay*> overlays;
};

// Frames that reached the window: how many, and the wall-clock intervals
// between consecutive swaps (what a player sees, whatever the frame reports of
// itself).
struct PresentStats {
  long frames = 0;
  double last_interval_s = 0;
  double longest_interval_s = 0;
  double mean_interval_s = 0;  // over the last second or so
};

class WindowedRunner {
 public:
  WindowedRunner(Engine& engine, WindowHooks hooks);
  ~WindowedRunner();
  WindowedRunner(const WindowedRunner&) = delete;
  WindowedRunner& operator=(const WindowedRunner&) = delete;

  bool open(const WindowConfig& config, std::string* error);
  // One frame; false once the window was closed or the game asked to quit.
  bool frame();
  // Draws the current state again without advancing the game (a scenario's frame
  // was already run by the scenario runner).
  void present_only();
  // Draws the current state again and saves the picture as PNG; false (logged)
  // when the file could not be written.
  bool save_screenshot(const std::string& path);
  // Saves the picture of the next frame drawn; last_screenshot_saved() tells
  // afterwards whether the file was written.
  void request_screenshot(const std::string& path);
  bool last_screenshot_saved() const;
  // True while sound is muted because the window lost focus.
  bool silenced() const;
  bool is_open() const;
  const PresentStats& present_stats() const;
  // "shadow 1.20 ms, world 3.40 ms, ..." (smoothed), or empty without timer queries.
  std::string pass_times() const;
  // The graphics in force (the low-end preset once it took over).
  const GraphicsConfig& graphics() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
