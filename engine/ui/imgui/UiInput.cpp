/*
 * Collects SDL events into queues and replays them once per frame. process_event changes only the
 * queues, the list of held keys and the last mouse position; begin_frame then applies the queued
 * pointer events in order to pointers_ and publishes those that took effect. Losing the window
 * goes through the same queues, so it ends holds in the right order too.
 */
#include "engine/ui/imgui/UiInput.h"

#include <algorithm>

namespace engine {
namespace {
// Marks the place in the queue where everything held is let go (focus lost).
constexpr PointerId kLiftAll = -2;
}  // namespace

bool UiInput::process_event(const SDL_Event& ev) {
  // Finger positions stay in 0..1 here and are scaled in begin_frame, where the window size is
  // known.
  auto queue = [&](PointerEvent::Kind kind, PointerId id, float x, float y, bool normalized) {
    queued_pointer_events_.push_back({{kind, id, x, y}, normalized});
  };
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
      mouse_seen_ = true;
      mouse_x_ = static_cast<float>(ev.button.x);
      mouse_y_ = static_cast<float>(ev.button.y);
      queue(ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, kMousePointer, mouse_x_,
            mouse_y_, false);
      return true;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
      mouse_seen_ = true;
      mouse_x_ = static_cast<float>(ev.motion.x);
      mouse_y_ = static_cast<float>(ev.motion.y);
      queue(PointerEvent::Kind::Move, kMousePointer, mouse_x_, mouse_y_, false);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      PointerEvent::Kind kind = ev.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                                : ev.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                          : PointerEvent::Kind::Move;
      // Finger ids are small non-negative numbers; keep them clear of the mouse's id.
      queue(kind, std::max<PointerId>(0, ev.tfinger.fingerId), ev.tfinger.x, ev.tfinger.y, true);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is reported as taken but not queued, so a held key presses once.
      if (ev.key.repeat) return true;
      std::string name = SDL_GetKeyName(ev.key.keysym.sym);
      if (name.empty()) return false;
      auto held = std::find(keys_down_.begin(), keys_down_.end(), name);
      if (ev.type == SDL_KEYDOWN) {
        if (held != keys_down_.end()) return true;
        keys_down_.push_back(name);
      } else {
        if (held == keys_down_.end()) return true;  // pressed before we were listening
        keys_down_.erase(held);
      }
      // keys_down_ has its own copy of the name by now, so it can be moved. The iterator held is
      // no longer valid here.
      queued_key_events_.push_back({std::move(name), ev.type == SDL_KEYDOWN});
      return true;
    }
    case SDL_WINDOWEVENT:
      // Returns false even when it lifts, so the caller can still treat the window event as its
      // own.
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_HIDDEN ||
          ev.window.event == SDL_WINDOWEVENT_MINIMIZED)
        lift_everything();
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      lift_everything();
      return false;
    default:
      return false;
  }
}

// No lift will ever come for a finger or key held while the window goes away.
void UiInput::lift_everything() {
  // A marker is queued instead of lifting pointers_ right away, because a press queued since the
  // last frame is not in pointers_ yet; in queue order the marker reaches it as well. Keys can be
  // released directly, as keys_down_ already reflects the queue.
  queued_pointer_events_.push_back({{PointerEvent::Kind::Up, kLiftAll, 0, 0}, false});
  for (auto& k : keys_down_) queued_key_events_.push_back({k, false});
  keys_down_.clear();
}

// The pointer returned is good only until pointers_ changes, so do not keep it across begin_frame.
Pointer* UiInput::find(PointerId id) {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void UiInput::begin_frame(float window_w, float window_h) {
  ++frame_;
  // Lifted pointers stay for one whole frame so that controls can see released_now.
  std::erase_if(pointers_, [](const Pointer& p) { return !p.down; });
  for (auto& p : pointers_) p.pressed_now = p.released_now = false;
  frame_pointer_events_.clear();
  frame_key_events_ = std::move(queued_key_events_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  queued_key_events_.clear();

  for (Queued& q : queued_pointer_events_) {
    PointerEvent e = q.event;
    if (q.normalized) {
      e.x *= window_w;
      e.y *= window_h;
    }
    if (e.id == kLiftAll) {
      for (auto& p : pointers_) {
        if (!p.down) continue;
        p.down = false;
        p.released_now = true;
        // Each held pointer gets its own cancelled release where it last was; the marker itself is
        // not passed on.
        frame_pointer_events_.push_back({PointerEvent::Kind::Up, p.id, p.x, p.y, true});
      }
      continue;
    }
    Pointer* p = find(e.id);
    // Within the cases, continue drops the event from this frame's list, while break lets it
    // through.
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        if (p && p->down) continue;  // a second press without a release in between
        // A pointer lifted earlier in this same frame is still listed and is reused, with its
        // owner reset. After down, up, down in one frame there is a single entry that has both
        // pressed_now and released_now set.
        if (!p) {
          pointers_.push_back({});
          p = &pointers_.back();
          p->id = e.id;
        }
        p->x = p->down_x = e.x;
        p->y = p->down_y = e.y;
        p->down = true;
        p->pressed_now = true;
        p->owner = PointerOwner::None;
        p->control = -1;
        break;
      case PointerEvent::Kind::Move:
        if (!p || !p->down) continue;  // the mouse moving with no button held
        p->x = e.x;
        p->y = e.y;
        break;
      case PointerEvent::Kind::Up:
        // Ignores a release with no press behind it, such as the real one that follows a cancelled
        // hold.
        if (!p || !p->down) continue;
        p->x = e.x;
        p->y = e.y;
        p->down = false;
        p->released_now = true;
        break;
    }
    frame_pointer_events_.push_back(e);
  }
  queued_pointer_events_.clear();
}

}  // namespace engine
