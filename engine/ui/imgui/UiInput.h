// UiInput: the pointers and keys of the on-screen UI, gathered from SDL events.
//
// The mouse is one pointer; every finger is a pointer of its own, so a thumb can
// hold the gas pedal while the other turns the wheel. The mouse events that SDL
// makes up from touches, and the touches it makes up from the mouse, are ignored:
// each contact counts once. Events queue up between frames; begin_frame() hands
// them over in order, so a press and release that both fall within one frame
// still make a click. A pointer belongs to whoever took its press (the scene's UI,
// a control of an overlay) until it is lifted.
//
//   input.process_event(ev);          // for every SDL event
//   input.begin_frame(window_w, window_h);
//   for (auto& e : input.pointer_events()) ...
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

using PointerId = int64_t;
constexpr PointerId kMousePointer = -1;  // SDL finger ids are never negative

enum class PointerOwner { None, SceneUi, Controls, Overlay };

struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind = Kind::Down;
  PointerId id = kMousePointer;
  float x = 0, y = 0;  // window coordinates
  bool cancelled = false;  // let go because the window lost focus: no click
};

struct Pointer {
  PointerId id = kMousePointer;
  float x = 0, y = 0;            // where it is now
  float down_x = 0, down_y = 0;  // where it went down
  bool down = false;
  bool pressed_now = false;   // went down during the events of this frame
  bool released_now = false;  // was lifted during the events of this frame
  PointerOwner owner = PointerOwner::None;
  int control = -1;  // which control of the owner holds it
};

struct KeyEvent {
  std::string key;  // SDL key name ("Escape", "R", "Space")
  bool down = false;
};

class UiInput {
 public:
  // Queues the event if it is a pointer or key event for the UI; true if so.
  bool process_event(const SDL_Event& event);

  // Starts a frame in a window of this size (finger positions are relative to it):
  // the queued events become this frame's events and the pointers follow them.
  // Pointers lifted during the previous frame are gone now.
  void begin_frame(float window_w, float window_h);

  const std::vector<PointerEvent>& pointer_events() const { return frame_pointer_events_; }
  const std::vector<KeyEvent>& key_events() const { return frame_key_events_; }
  std::vector<Pointer>& pointers() { return pointers_; }
  const std::vector<Pointer>& pointers() const { return pointers_; }
  Pointer* find(PointerId id);

  // The mouse position, also while no button is held (tilt steering without a sensor).
  bool mouse_seen() const { return mouse_seen_; }
  float mouse_x() const { return mouse_x_; }
  float mouse_y() const { return mouse_y_; }

  // Frames begun so far, for controls to notice that they were not drawn for a while.
  uint64_t frame() const { return frame_; }

  // While modal, only the overlay on top takes presses (a full-screen card).
  bool modal() const { return modal_; }
  void set_modal(bool m) { modal_ = m; }

 private:
  struct Queued {
    PointerEvent event;
    bool normalized = false;  // finger coordinates in 0..1 of the window
  };
  void lift_everything();

  std::vector<Queued> queued_pointer_events_;
  std::vector<KeyEvent> queued_key_events_;
  std::vector<PointerEvent> frame_pointer_events_;
  std::vector<KeyEvent> frame_key_events_;
  std::vector<Pointer> pointers_;
  std::vector<std::string> keys_down_;
  bool mouse_seen_ = false;
  float mouse_x_ = 0, mouse_y_ = 0;
  uint64_t frame_ = 0;
  bool modal_ = false;
};

}  // namespace engine
