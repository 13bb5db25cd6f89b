/*
 * Turns a frame's pointer and key events into button presses, releases and clicks, and into slider
 * values. Every hold, by pointer or by key, is a Grip in grips_; a button is pressed with its
 * first grip and released with its last, so several fingers and keys can share it. All grips end
 * through end_grip, except those whose element is gone, which apply drops first. Run apply after
 * UiInput::begin_frame, since it reads that frame's events.
 */
#include "engine/ui/imgui/UiInteraction.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "engine/ui/imgui/UiLayout.h"

namespace engine {
namespace {

bool same_key(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads b for the whole length of a. The cast is
  // needed as tolower is undefined for negative chars.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool slider_accepts(const Slider& s) { return s.interactable && s.is_active_and_enabled(); }

// One part is 1 or -1 and the other 0; y grows downwards, so Up is -1.
struct Step {
  float dx = 0, dy = 0;
};
// The direction of an arrow key, or none.
std::optional<Step> arrow(const std::string& key) {
  if (same_key(key, "Left")) return Step{-1, 0};
  if (same_key(key, "Right")) return Step{1, 0};
  if (same_key(key, "Up")) return Step{0, -1};
  if (same_key(key, "Down")) return Step{0, 1};
  return std::nullopt;
}
bool is_enter(const std::string& key) { return same_key(key, "Return") || same_key(key, "Keypad Enter"); }

// The nearest button in the direction of `step` from `from`: distance along
// the step plus twice the distance across it, so a grid is walked row by row.
const UiItem* neighbour(const std::vector<const UiItem*>& candidates, const UiItem& from, Step step) {
  const UiItem* best = nullptr;
  float best_score = 0;
  for (const UiItem* c : candidates) {
    if (c == &from) continue;
    float dx = c->rect.center_x() - from.rect.center_x();
    float dy = c->rect.center_y() - from.rect.center_y();
    float along = dx * step.dx + dy * step.dy;
    float across = std::abs(dx * step.dy) + std::abs(dy * step.dx);
    // Skips buttons behind or level with the start, with one unit of tolerance.
    if (along <= 1) continue;
    // Going right, a button 100 away in the same row scores 100, while one 60 right and 40 down
    // scores 60 + 80 = 140, so the row wins.
    float score = along + 2 * across;
    if (!best || score < best_score) {
      best = c;
      best_score = score;
    }
  }
  return best;
}

// Where the focus starts: the scene's choice, else the Return button, else the top-left one.
const UiItem* first_focus(const std::vector<const UiItem*>& candidates, const UiLayout& layout) {
  for (const UiItem* c : candidates)
    if (c->object == layout.navigation_first()) return c;
  for (const UiItem* c : candidates)
    if (is_enter(static_cast<Button*>(c->element)->key)) return c;
  // Tops within one unit of each other count as the same row, and then the leftmost wins.
  const UiItem* best = nullptr;
  for (const UiItem* c : candidates)
    if (!best || c->rect.y < best->rect.y - 1 || (std::abs(c->rect.y - best->rect.y) <= 1 && c->rect.x < best->rect.x))
      best = c;
  return best;
}

// The slider's value under a pointer at window x; the knob travels between the
// two ends of the rect less its own radius, as it is drawn.
float slider_value_at(const Slider& s, const ScreenRect& r, float x) {
  // For a rect at 0, 220 wide and 20 high, the knob is 10 and the span 200: x = 60 gives t = 0.25,
  // or 25 on a slider from 0 to 100. The span is at least 1 so a narrow rect cannot divide by
  // zero.
  float knob = r.h * 0.5f;
  float span = std::max(1.0f, r.w - 2 * knob);
  float t = std::clamp((x - (r.x + knob)) / span, 0.0f, 1.0f);
  return s.min_value + t * (s.max_value - s.min_value);
}

}  // namespace

// The element pointer in a grip may be stale, so it is only compared with the components the
// object still has and is not followed until one matches.
UiElement* UiInteraction::live(const Grip& g) const {
  GameObject* o = g.object.get();
  if (!o) return nullptr;
  for (auto& c : o->components())
    if (c.get() == g.element) return g.element;
  return nullptr;
}

int UiInteraction::holders(const UiElement* element) const {
  int n = 0;
  for (auto& g : grips_)
    if (g.element == element) ++n;
  return n;
}

bool UiInteraction::holding(const UiElement* element) const { return holders(element) > 0; }

void UiInteraction::apply(const UiLayout& layout, UiInput& input) {
  // Holds whose element went away end quietly (the object was destroyed).
  std::erase_if(grips_, [this](const Grip& g) { return live(g) == nullptr; });
  for (const PointerEvent& e : input.pointer_events()) {
    switch (e.kind) {
      case PointerEvent::Kind::Down: press(layout, input, e); break;
      case PointerEvent::Kind::Move: drag(layout, e); break;
      case PointerEvent::Kind::Up: lift(layout, e); break;
    }
  }
  // Keys come after all of the frame's pointer events, whatever their order in time.
  for (const KeyEvent& k : input.key_events()) key(layout, k);
}

void UiInteraction::press(const UiLayout& layout, UiInput& input, const PointerEvent& e) {
  Pointer* p = input.find(e.id);
  // Someone else has already taken this press, for instance an overlay control.
  if (p && p->owner != PointerOwner::None) return;
  UiHit hit = layout.hit_test(e.x, e.y);
  // A press on nothing leaves the pointer unowned, so others may still claim it.
  if (!hit.top) return;
  if (p) p->owner = PointerOwner::SceneUi;
  if (!hit.handler) return;  // a panel swallows it
  const UiItem& h = *hit.handler;
  if (h.kind == UiItemKind::Button) {
    auto* b = static_cast<Button*>(h.element);
    if (!b->accepts_presses()) return;
    // Asked before the grip is added; afterwards the answer would always be that the button is
    // held.
    bool first = !holding(b);
    grips_.push_back({e.id, {}, h.object, b, false});
    if (first) b->press();
  } else if (h.kind == UiItemKind::Slider) {
    auto* s = static_cast<Slider*>(h.element);
    if (!slider_accepts(*s)) return;
    grips_.push_back({e.id, {}, h.object, s, true});
    // The knob jumps to the pointer on the press, without waiting for a drag.
    s->set_value(slider_value_at(*s, h.rect, e.x));
  }
}

void UiInteraction::drag(const UiLayout& layout, const PointerEvent& e) {
  for (auto& g : grips_) {
    // An empty key marks a pointer's grip. The test is needed because key grips carry pointer 0,
    // which is also a valid finger id.
    if (!g.slider || !g.key.empty() || g.pointer != e.id) continue;
    auto* s = static_cast<Slider*>(live(g));
    const UiItem* item = s ? layout.find(s) : nullptr;
    if (item && slider_accepts(*s)) s->set_value(slider_value_at(*s, item->rect, e.x));
  }
}

void UiInteraction::lift(const UiLayout& layout, const PointerEvent& e) {
  for (size_t i = 0; i < grips_.size(); ++i) {
    Grip& g = grips_[i];
    if (!g.key.empty() || g.pointer != e.id) continue;
    UiElement* el = live(g);
    const UiItem* item = el ? layout.find(el) : nullptr;
    // A cancelled release never counts as inside, so losing the window releases a button without
    // clicking it.
    bool inside = !e.cancelled && item && item->rect.contains(e.x, e.y);
    if (g.slider && item && slider_accepts(*static_cast<Slider*>(el)))
      static_cast<Slider*>(el)->set_value(slider_value_at(*static_cast<Slider*>(el), item->rect, e.x));
    // This erases the grip that g refers to, so g must not be used after the call.
    end_grip(i, &layout, inside);
    return;  // a pointer holds one element at most
  }
}

// The focus holds only while its button is among the pressable ones. It is not cleared here, so it
// shows again if the button becomes pressable again.
const UiItem* UiInteraction::focused(const UiLayout& layout) const {
  if (!focus_ || !focus_object_.get()) return nullptr;
  for (const UiItem* c : layout.pressable_buttons())
    if (c->element == focus_ && c->object == focus_object_) return c;
  return nullptr;
}

bool UiInteraction::navigate(const UiLayout& layout, const KeyEvent& k) {
  if (!layout.keyboard_navigation()) return false;
  // With no focus yet, the first arrow key only places it. Arrows are used up even when there is
  // no button that way, so they do not reach a button bound to the same key.
  if (auto step = arrow(k.key)) {
    std::vector<const UiItem*> candidates = layout.pressable_buttons();
    const UiItem* now = focused(layout);
    const UiItem* next = now ? neighbour(candidates, *now, *step) : first_focus(candidates, layout);
    if (next) {
      focus_ = next->element;
      focus_object_ = next->object;
    }
    return true;
  }
  if (is_enter(k.key)) {
    const UiItem* now = focused(layout);
    // Without a focus Enter is not used up, and key() can go on to find a button bound to it.
    if (!now) return false;
    hold_by_key(*now, k.key);
    return true;
  }
  return false;
}

void UiInteraction::hold_by_key(const UiItem& item, const std::string& key) {
  auto* b = static_cast<Button*>(item.element);
  bool first = !holding(b);
  // The key's name is stored so that its release finds this grip.
  grips_.push_back({0, key, item.object, b, false});
  if (first) b->press();
}

void UiInteraction::key(const UiLayout& layout, const KeyEvent& k) {
  if (k.down) {
    if (navigate(layout, k)) return;
    const auto& items = layout.items();
    // Goes from the end, so of two buttons with the same key the later item gets it. A button that
    // does not accept presses is passed over and the search goes on.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (it->kind != UiItemKind::Button) continue;
      auto* b = static_cast<Button*>(it->element);
      if (b->key.empty() || !same_key(b->key, k.key) || !b->accepts_presses()) continue;
      // In a menu, a panel over a button (a loading screen) also keeps its key from it.
      if (layout.keyboard_navigation() && layout.hit_test(it->rect.center_x(), it->rect.center_y()).handler != &*it)
        continue;
      hold_by_key(*it, k.key);
      return;
    }
    return;
  }
  // Releases are matched to the grip and not to the layout, so a key ends its hold even if the
  // button has moved or is covered by now. A key has no position, so it counts as lifted inside.
  for (size_t i = 0; i < grips_.size(); ++i) {
    if (grips_[i].key.empty() || !same_key(grips_[i].key, k.key)) continue;
    end_grip(i, &layout, true);
    return;
  }
}

// Ends grip `index`. The last holder of a button releases it and, lifted inside
// and still accepting, clicks it.
void UiInteraction::end_grip(size_t index, const UiLayout* layout, bool inside) {
  // Copied, then erased before anything else, so that holding(b) below counts only the other
  // grips. If a finger and a key hold one button, lifting the finger does nothing yet; lifting the
  // key then releases and clicks it.
  Grip g = grips_[index];
  grips_.erase(grips_.begin() + static_cast<std::ptrdiff_t>(index));
  if (g.slider) return;
  auto* b = static_cast<Button*>(live(g));
  if (!b || holding(b)) return;
  b->release();
  // Checked after release(), and only with a layout: release_all passes none, so it lets
  // everything go without a click.
  if (inside && layout && layout->find(b) && b->accepts_presses()) b->click();
}

void UiInteraction::release_all() {
  while (!grips_.empty()) end_grip(grips_.size() - 1, nullptr, false);
}

}  // namespace engine
