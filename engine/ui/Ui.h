// User-interface elements of a scene: Text, Image, Button, Slider.
//
// Each sits on the 1280x720 reference canvas at `rect` relative to its parent
// UI element (or the canvas); the windowed runtime scales the canvas to the
// window and draws the elements with ImGui. Headless, they are plain state:
// a scenario "click" calls Button::click, a "slide" calls Slider::set_value.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace engine {

class UiElement : public Component {
 public:
  UiRect rect;
  std::string anchor = "top_left";  // where rect.x/y are measured from on the parent
  int layer = 0;                     // higher draws above
};

class Text : public UiElement {
  SD_COMPONENT(Text)
 public:
  std::string text;
  float font_size = 24;
  Color color{1, 1, 1, 1};
  std::string align = "center";  // left | center | right
  static void describe(Binder<Text>& b);
};

class Image : public UiElement {
  SD_COMPONENT(Image)
 public:
  Color color{1, 1, 1, 1};
  std::string texture;     // asset name; empty: plain colour
  std::string shape = "rect";  // rect | round | wheel (steering wheel) | arrow
  static void describe(Binder<Image>& b);
};

class Button : public UiElement {
  SD_COMPONENT(Button)
 public:
  bool interactable = true;
  std::vector<Call> on_click;   // run once per click
  std::vector<Call> on_hold;    // bool operations: true on press, false on release
  std::string key;              // keyboard key bound to the button (SDL key name), optional
  Color color{0.2f, 0.2f, 0.25f, 0.85f};
  std::string label;            // drawn centred when the button has no Text of its own

  // A press and release in one: runs on_click. Does nothing unless the button's
  // object is active in hierarchy and the button is interactable.
  bool click();
  bool press();    // hold-down start: on_hold(true)
  bool release();  // hold-down end: on_hold(false)
  bool held() const { return held_; }
  bool accepts_presses() const;
  static void describe(Binder<Button>& b);
  void on_disable() override;

 private:
  bool held_ = false;
};

class Slider : public UiElement {
  SD_COMPONENT(Slider)
 public:
  float min_value = 0;
  float max_value = 1;
  std::vector<Call> on_value_changed;  // called after the value changed
  bool interactable = true;

  float value() const { return value_; }
  // Clamps to [min, max]; notifies listeners when the value changes.
  void set_value(float v);
  void set_value_without_notify(float v);
  static void describe(Binder<Slider>& b);

 private:
  float value_ = 0;
};

// Keyboard and controller use of a menu scene: while an active UiNavigation
// is in the scene, the arrow keys move a focus between the buttons that can be
// pressed where they are drawn (not locked, not covered by a panel), and Return
// presses the focused button. Scenes without one (a level, where the arrows
// drive) keep the arrows for themselves.
class UiNavigation : public Component {
  SD_COMPONENT(UiNavigation)
 public:
  ObjectRef first;  // focused when the arrows are first used; else the Return button, else the top-left one
  static void describe(Binder<UiNavigation>& b);
};

}  // namespace engine
