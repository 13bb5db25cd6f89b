/*
 * Gives buttons and sliders their behaviour and binds the UI components' fields for scene files.
 * Button and Slider methods check or update their own state first, then hand their bound calls to
 * run_calls, which invokes them in list order. A hold is a press followed by a release, paired
 * through held_.
 */
#include "engine/ui/Ui.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {
namespace {
template <class T>
void describe_ui(Binder<T>& b) {
  b.template field_via<UiRect>("rect", [](T& t) -> UiRect& { return t.rect; });
  b.template field_via<std::string>("anchor", [](T& t) -> std::string& { return t.anchor; });
  b.template field_via<int>("layer", [](T& t) -> int& { return t.layer; });
}
void run_calls(Engine& e, const std::vector<Call>& calls, const OpArg& arg) {
  // Copy: a call may load a scene or destroy the button's object.
  auto copy = calls;
  for (auto& c : copy) e.types().invoke(c, arg);
}
}  // namespace

void Text::describe(Binder<Text>& b) {
  describe_ui(b);
  b.field("text", &Text::text).field("font_size", &Text::font_size).field("color", &Text::color).field("align", &Text::align);
}

void Image::describe(Binder<Image>& b) {
  describe_ui(b);
  b.field("color", &Image::color).field("texture", &Image::texture).field("shape", &Image::shape);
}

bool Button::accepts_presses() const { return interactable && enabled() && game_object().active_in_hierarchy(); }

bool Button::click() {
  if (!accepts_presses()) return false;
  run_calls(engine(), on_click, {});
  return true;
}

bool Button::press() {
  if (!accepts_presses()) return false;
  // Set before the calls run, so a call that disables this button already finds it held and the
  // matching false is sent.
  held_ = true;
  run_calls(engine(), on_hold, OpArg{true});
  return true;
}

bool Button::release() {
  // Only held_ is checked, not accepts_presses(), so a button locked or hidden during a hold still
  // sends its false. Clearing held_ before the calls keeps a nested release from sending it twice.
  if (!held_) return false;
  held_ = false;
  run_calls(engine(), on_hold, OpArg{false});
  return true;
}

// A hidden button lets go of what it held, so no motion runs on for ever.
void Button::on_disable() {
  if (held_) release();
}

void Button::describe(Binder<Button>& b) {
  describe_ui(b);
  b.field("interactable", &Button::interactable)
      .field("on_click", &Button::on_click)
      .field("on_hold", &Button::on_hold)
      .field("key", &Button::key)
      .field("color", &Button::color)
      .field("label", &Button::label);
}

void Slider::set_value(float v) {
  v = std::clamp(v, min_value, max_value);
  // Compared after clamping: in a 0 to 1 range, a slider at 1 given 3 stays at 1 and runs no
  // calls.
  if (v == value_) return;
  value_ = v;
  // Without a live object the value is still stored, but no calls run.
  if (object_ref().get()) run_calls(engine(), on_value_changed, {});
}

void Slider::set_value_without_notify(float v) { value_ = std::clamp(v, min_value, max_value); }

void Slider::describe(Binder<Slider>& b) {
  describe_ui(b);
  b.field("min", &Slider::min_value)
      .field("max", &Slider::max_value)
      .field("on_value_changed", &Slider::on_value_changed)
      .field("interactable", &Slider::interactable);
  // Binds value_ itself, so a write through this reference neither clamps nor notifies.
  b.template field_via<float>("value", [](Slider& s) -> float& { return s.value_; });
}

void UiNavigation::describe(Binder<UiNavigation>& b) { b.field("first", &UiNavigation::first); }

}  // namespace engine
