/*
 * Turns the scene's UI components into a flat, sorted list of window rectangles and answers which
 * of them a press reaches. UiLayout::build walks the world in scene order, places elements on the
 * canvas by recursing through their ancestors, then maps the result into window pixels. hit_test,
 * find and pressable_buttons read that list without changing it and return pointers into it. Those
 * pointers last as long as the layout they came from, so a caller that rebuilds must look items up
 * again.
 */
#include "engine/ui/imgui/UiLayout.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"

namespace engine {
namespace {

// The log key holds the anchor text and not the object, so elements sharing one unknown name share
// one key.
UiAnchor anchor_of(const UiElement& e) {
  if (auto a = parse_anchor(e.anchor)) return *a;
  log_once(LogLevel::Warn, "ui-anchor:" + e.anchor,
           "UI element on '" + e.game_object().name() + "': unknown anchor '" + e.anchor + "', using top_left");
  return UiAnchor::TopLeft;
}

UiElement* first_ui_element(const GameObject& o) {
  for (auto& c : o.components())
    if (auto* e = dynamic_cast<UiElement*>(c.get())) return e;
  return nullptr;
}

// A control whose component is switched off does not dim what lies under it; it must be enabled
// and have interactable false.
bool disables_its_subtree(const Component& c) {
  if (!c.enabled()) return false;
  if (auto* b = dynamic_cast<const Button*>(&c)) return !b->interactable;
  if (auto* s = dynamic_cast<const Slider*>(&c)) return !s->interactable;
  return false;
}

// The walk starts at the object itself, so an image or text beside a disabled Button on the same
// object is dimmed too.
bool under_disabled_control(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent_object())
    for (auto& c : p->components())
      if (disables_its_subtree(*c)) return true;
  return false;
}

bool stops_presses(const UiItem& item) {
  switch (item.kind) {
    case UiItemKind::Button:
    case UiItemKind::Slider:
      return true;
    case UiItemKind::Image:
      // The cast relies on build having set kind from a dynamic_cast of the same element.
      return static_cast<const Image*>(item.element)->color.a >= 0.5f;
    case UiItemKind::Text:
      return false;
  }
  return false;
}

}  // namespace

// Offsets are divided by the half sizes, which turns the ellipse into a unit circle. In a 100x50
// rect at the origin, (90, 25) gives 0.8 and 0, so it is inside; the corner (100, 50) gives 1 + 1
// = 2, outside. An empty rect leaves early because it would divide by zero.
bool ScreenRect::ellipse_contains(float px, float py) const {
  if (w <= 0 || h <= 0) return false;
  float dx = (px - center_x()) / (w * 0.5f);
  float dy = (py - center_y()) / (h * 0.5f);
  return dx * dx + dy * dy <= 1.0f;
}

std::optional<UiAnchor> parse_anchor(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, UiAnchor>, 9> kNames{{
      {"top_left", UiAnchor::TopLeft},
      {"top", UiAnchor::Top},
      {"top_right", UiAnchor::TopRight},
      {"left", UiAnchor::Left},
      {"center", UiAnchor::Center},
      {"right", UiAnchor::Right},
      {"bottom_left", UiAnchor::BottomLeft},
      {"bottom", UiAnchor::Bottom},
      {"bottom_right", UiAnchor::BottomRight},
  }};
  for (auto& [n, a] : kNames)
    if (n == name) return a;
  return std::nullopt;
}

ScreenRect place_rect(const UiRect& r, UiAnchor anchor, const ScreenRect& p) {
  // This needs UiAnchor to stay declared row by row, three to a row: Bottom is 7, so column 1 and
  // row 2. A 100x40 rect at (20, 20) anchored TopRight on the 1280x720 canvas lands at x = 1280 -
  // 20 - 100 = 1160, y = 20.
  int column = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
  int row = static_cast<int>(anchor) / 3;     // 0 top, 1 middle, 2 bottom
  ScreenRect out{0, 0, r.w, r.h};
  switch (column) {
    case 0: out.x = p.x + r.x; break;
    case 1: out.x = p.x + p.w * 0.5f + r.x - r.w * 0.5f; break;
    default: out.x = p.x + p.w - r.x - r.w; break;
  }
  switch (row) {
    case 0: out.y = p.y + r.y; break;
    case 1: out.y = p.y + p.h * 0.5f + r.y - r.h * 0.5f; break;
    default: out.y = p.y + p.h - r.y - r.h; break;
  }
  return out;
}

CanvasFit CanvasFit::for_window(float window_w, float window_h) {
  CanvasFit f;
  // A window without area keeps scale 1 and no offset, so later code gets no zero scale.
  if (window_w <= 0 || window_h <= 0) return f;
  // The smaller ratio makes the whole canvas fit. A 1920x1200 window gives min(1.5, 1.67) = 1.5
  // and offset_y = (1200 - 1080) / 2 = 60.
  f.scale = std::min(window_w / kCanvasWidth, window_h / kCanvasHeight);
  f.offset_x = (window_w - kCanvasWidth * f.scale) * 0.5f;
  f.offset_y = (window_h - kCanvasHeight * f.scale) * 0.5f;
  return f;
}

// The search begins above the element's own object, so two elements on one object share a parent.
// It does not test enabled, so a hidden element still positions its descendants.
const UiElement* parent_ui_element(const UiElement& element) {
  for (GameObject* p = element.game_object().parent_object(); p; p = p->parent_object())
    if (UiElement* e = first_ui_element(*p)) return e;
  return nullptr;
}

ScreenRect canvas_rect(const UiElement& element) {
  const UiElement* parent = parent_ui_element(element);
  ScreenRect parent_rect = parent ? canvas_rect(*parent) : ScreenRect{0, 0, kCanvasWidth, kCanvasHeight};
  return place_rect(element.rect, anchor_of(element), parent_rect);
}

UiLayout UiLayout::build(World& world, float window_w, float window_h) {
  UiLayout layout;
  layout.fit_ = CanvasFit::for_window(window_w, window_h);
  for (GameObject* o : world.objects_in_order()) {
    if (!o->active_in_hierarchy()) continue;
    bool dimmed = false, dim_known = false;
    for (auto& c : o->components()) {
      // The first enabled UiNavigation in scene order wins; later ones are ignored.
      if (auto* nav = dynamic_cast<UiNavigation*>(c.get()); nav && nav->enabled() && !layout.navigation_) {
        layout.navigation_ = true;
        layout.navigation_first_ = nav->first;
      }
      auto* e = dynamic_cast<UiElement*>(c.get());
      if (!e || !e->enabled()) continue;
      UiItem item;
      item.element = e;
      item.object = o->ref();
      if (dynamic_cast<Text*>(e)) item.kind = UiItemKind::Text;
      else if (auto* img = dynamic_cast<Image*>(e)) {
        item.kind = UiItemKind::Image;
        item.round = img->shape == "round";
      } else if (dynamic_cast<Button*>(e)) item.kind = UiItemKind::Button;
      else if (dynamic_cast<Slider*>(e)) item.kind = UiItemKind::Slider;
      else continue;  // a UI element type this renderer does not know
      // Dimming depends on the object and its ancestors, so it is worked out once per object, and
      // not at all for objects without a drawable element.
      if (!dim_known) {
        dimmed = under_disabled_control(*o);
        dim_known = true;
      }
      item.dimmed = dimmed;
      item.rect = layout.fit_.to_window(canvas_rect(*e));
      layout.items_.push_back(item);
    }
  }
  // Stability keeps scene order within a layer, which both drawing and hit_test depend on.
  std::stable_sort(layout.items_.begin(), layout.items_.end(),
                   [](const UiItem& a, const UiItem& b) { return a.element->layer < b.element->layer; });
  return layout;
}

const UiItem* UiLayout::find(const UiElement* element) const {
  for (auto& it : items_)
    if (it.element == element) return &it;
  return nullptr;
}

UiHit UiLayout::hit_test(float x, float y) const {
  UiHit hit;
  // Draw order is back to front, so walking it in reverse meets the topmost element first.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    bool inside = it->round ? it->rect.ellipse_contains(x, y) : it->rect.contains(x, y);
    if (!inside || !stops_presses(*it)) continue;
    hit.top = &*it;
    break;
  }
  if (!hit.top) return hit;
  if (hit.top->kind != UiItemKind::Image) {
    hit.handler = hit.top;
    return hit;
  }
  // A panel passes the press to the control it belongs to, if any.
  for (GameObject* o = hit.top->object.get(); o; o = o->parent_object()) {
    for (auto& c : o->components()) {
      if (!dynamic_cast<Button*>(c.get()) && !dynamic_cast<Slider*>(c.get())) continue;
      // find gives null for a control that was not laid out, such as a disabled one, and the walk
      // goes on to the next component or ancestor.
      if (const UiItem* item = find(static_cast<UiElement*>(c.get()))) {
        hit.handler = item;
        return hit;
      }
    }
  }
  return hit;
}

std::vector<const UiItem*> UiLayout::pressable_buttons() const {
  std::vector<const UiItem*> out;
  for (const UiItem& it : items_) {
    if (it.kind != UiItemKind::Button || !static_cast<Button*>(it.element)->accepts_presses()) continue;
    // A button whose own face image covers its centre still counts, since hit_test hands that
    // press back to it; one covered by an unrelated panel does not.
    if (hit_test(it.rect.center_x(), it.rect.center_y()).handler == &it) out.push_back(&it);
  }
  return out;
}

}  // namespace engine
