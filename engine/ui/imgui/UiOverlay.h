// UiOverlay: something a layer above the engine draws over the scene's UI in a
// window, with the input it reads there. The engine does not know what an overlay
// shows; the layers above add theirs (on-screen controls, a heads-up display, a
// full-screen card) to the UiRenderer, and it calls them in the order added.
//
// Per windowed frame:
//   tick(dt)           unscaled time passed (scripted frames too)
//   read_input(in)     the player's keyboard and controller, before the engine frame
//   draw(ui, w, h)     inside the UI frame, after the scene UI; the frame's pointers
//                      that nothing below took are still free (UiInput owners)
//
//   ui.add_overlay(&my_overlay);   // the overlay outlives the renderer's use of it
#pragma once
#include <SDL.h>

#include <cstdint>

namespace engine {

class UiRenderer;

struct OverlayInput {
  const uint8_t* keys = nullptr;      // SDL_GetKeyboardState, by scancode; never null in a window
  SDL_GameController* pad = nullptr;  // the first game controller, if one is plugged in
  bool typing = false;                // a text field has the keyboard: keys are not controls
};

class UiOverlay {
 public:
  virtual ~UiOverlay() = default;

  virtual void tick(double /*unscaled_dt*/) {}
  virtual void read_input(const OverlayInput& /*input*/) {}
  virtual void draw(UiRenderer& ui, int window_w, int window_h) = 0;

  // True while it takes every press: the scene UI and the overlays below get none.
  // Asked before a frame's presses are handed out.
  virtual bool modal() const { return false; }
  // True while what it shows follows the game every frame (something is being
  // steered), so the world is drawn every frame even when nothing is pressed.
  virtual bool live() const { return false; }
  // Whether window point (x, y) lies on something it drew in the last frame.
  virtual bool covers(float /*x*/, float /*y*/) const { return false; }
  // The UI shuts down (before SDL does): let go of devices it opened.
  virtual void release() {}
};

}  // namespace engine
