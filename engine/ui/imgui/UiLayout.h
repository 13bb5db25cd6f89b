// UiLayout: where the scene's UI elements land in the window and which of them
// takes a press. Plain geometry over the scene's components, no ImGui, so it runs
// and is tested without a window.
//
// Elements sit on the 1280x720 reference canvas. The canvas is scaled uniformly to
// the window (scale = min(w/1280, h/720)) and centred, leaving bars on the longer
// side. An element's `rect` is relative to the rect of the nearest ancestor object
// that carries a UI element (objects without one pass through), or to the canvas.
//
// `anchor` names the point of the parent that rect.x/y are measured from:
//   left column  (top_left, left, bottom_left):   x = parent left  -> element left, rightwards
//   centre column (top, center, bottom):          x = parent centre -> element centre, rightwards
//   right column (top_right, right, bottom_right): x = parent right -> element right, LEFTWARDS
// and likewise for rows: top rows measure y downwards from the parent's top to the
// element's top, middle rows from centre to centre (downwards), bottom rows from
// the parent's bottom up to the element's bottom. So {"anchor": "top_right",
// "rect": {"x": 20, "y": 20, ...}} is 20 units in from the top-right corner.
//
//   UiLayout layout = UiLayout::build(engine.world(), 1920, 1080);
//   if (const UiItem* it = layout.hit_test(x, y).handler) ...
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace engine {

class World;
class UiElement;
class Button;
class Slider;

constexpr float kCanvasWidth = 1280;
constexpr float kCanvasHeight = 720;

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  // Inside the ellipse inscribed in the rect (round shapes).
  bool ellipse_contains(float px, float py) const;
  float center_x() const { return x + w * 0.5f; }
  float center_y() const { return y + h * 0.5f; }
  bool operator==(const ScreenRect&) const = default;
};

enum class UiAnchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// nullopt for a name that is not one of the nine anchors.
std::optional<UiAnchor> parse_anchor(std::string_view name);

// Places `rect` against `parent` (both in the same units) as described above.
ScreenRect place_rect(const UiRect& rect, UiAnchor anchor, const ScreenRect& parent);

// The canvas fitted into a window: window = canvas * scale + offset.
struct CanvasFit {
  float scale = 1;
  float offset_x = 0, offset_y = 0;
  static CanvasFit for_window(float window_w, float window_h);
  ScreenRect to_window(const ScreenRect& canvas) const {
    return {canvas.x * scale + offset_x, canvas.y * scale + offset_y, canvas.w * scale, canvas.h * scale};
  }
};

// The first UI element on the nearest ancestor object that has one; nullptr at the top.
const UiElement* parent_ui_element(const UiElement& element);
// The element's rect on the canvas, through its chain of parent UI elements. An
// unknown anchor is reported once and read as top_left.
ScreenRect canvas_rect(const UiElement& element);

enum class UiItemKind { Text, Image, Button, Slider };

// One drawable element of the frame.
struct UiItem {
  UiElement* element = nullptr;
  UiItemKind kind = UiItemKind::Text;
  ObjectRef object;
  ScreenRect rect;      // window pixels
  bool dimmed = false;  // on or under a button or slider that is not interactable
  bool round = false;   // an Image of shape "round": hit inside the ellipse only
};

struct UiHit {
  const UiItem* top = nullptr;      // the topmost element that stops presses, if any
  const UiItem* handler = nullptr;  // the Button or Slider that the press goes to
};

class UiLayout {
 public:
  // Every Text, Image, Button and Slider whose object is active in hierarchy and
  // whose component is enabled, in draw order: by layer, then scene order (then
  // component order on one object).
  static UiLayout build(World& world, float window_w, float window_h);

  const std::vector<UiItem>& items() const { return items_; }
  const CanvasFit& fit() const { return fit_; }

  // What a press at (x, y) window pixels reaches. Searching from the top, the first
  // Button, Slider or panel (an Image with alpha >= 0.5) under the point stops the
  // press; Texts and faint Images let it through. A panel hands the press to the
  // nearest Button or Slider on its own object or its ancestors (a button's face or
  // icon); otherwise the panel swallows it. A handler that does not accept presses
  // still stops them.
  UiHit hit_test(float x, float y) const;
  // The item drawn for `element` this frame, if any.
  const UiItem* find(const UiElement* element) const;
  // Whether an active UiNavigation asks for arrow-key focus, and the button it names first.
  bool keyboard_navigation() const { return navigation_; }
  ObjectRef navigation_first() const { return navigation_first_; }
  // The buttons that a press at their centre reaches and that accept it, in draw order.
  std::vector<const UiItem*> pressable_buttons() const;

 private:
  std::vector<UiItem> items_;
  bool navigation_ = false;
  ObjectRef navigation_first_;
  CanvasFit fit_;
};

}  // namespace engine
