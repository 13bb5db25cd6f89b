// UiInteraction: turns the frame's pointer and key events into button presses,
// clicks and slider moves on the scene's UI. No drawing, so tests drive it with
// synthetic events and a UiLayout built without a window.
//
// A press reaches what UiLayout::hit_test names. On a button that accepts presses
// it starts a hold (Button::press: on_hold(true)); lifting ends it (Button::release:
// on_hold(false)) and, if lifted inside the button, clicks (Button::click: on_click).
// Two fingers, or a finger and a key, on one button make one hold. Losing the
// window's focus lets go of everything without clicking. A press on a
// slider moves its value to the pointer and follows it until lifted. A button with
// a `key` is pressed and lifted by that key while it accepts presses; of several
// buttons on one key, the topmost takes it. Presses that land on the UI, accepted or
// not, are marked as the scene UI's, so the overlays' controls underneath ignore them.
//
//   UiLayout layout = UiLayout::build(world, w, h);
//   interaction.apply(layout, input);
#pragma once
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/imgui/UiInput.h"

namespace engine {

class UiLayout;
class UiElement;
class Component;
struct UiItem;

class UiInteraction {
 public:
  void apply(const UiLayout& layout, UiInput& input);
  // Lets go of every hold (the UI stops being drawn, the window closes).
  void release_all();

  // Whether a pointer or key holds `element` (a held button draws pressed).
  bool holding(const UiElement* element) const;
  // The focused button's item, if it can still be pressed in this layout.
  const UiItem* focused(const UiLayout& layout) const;

 private:
  struct Grip {
    PointerId pointer = 0;
    std::string key;  // set for key holds
    ObjectRef object;
    UiElement* element = nullptr;
    bool slider = false;
  };
  // The element, if its object still lives and still carries it.
  UiElement* live(const Grip& g) const;
  void press(const UiLayout& layout, UiInput& input, const PointerEvent& e);
  void drag(const UiLayout& layout, const PointerEvent& e);
  void lift(const UiLayout& layout, const PointerEvent& e);
  void key(const UiLayout& layout, const KeyEvent& e);
  void end_grip(size_t index, const UiLayout* layout, bool inside);
  int holders(const UiElement* element) const;
  // Arrow keys and Return under a UiNavigation; true when the key was theirs.
  bool navigate(const UiLayout& layout, const KeyEvent& k);
  void hold_by_key(const UiItem& item, const std::string& key);

  std::vector<Grip> grips_;
  ObjectRef focus_object_;
  const UiElement* focus_ = nullptr;
};

}  // namespace engine
