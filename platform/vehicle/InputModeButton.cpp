/*
 * Tints a button by whether its named mode is the current one. start saves the button's colour,
 * and update then writes either that or selected_color every frame, so a colour set on the button
 * elsewhere does not last.
 */
#include "platform/vehicle/InputModeButton.h"

#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "platform/vehicle/DrivingControls.h"

namespace platform::vehicle {
namespace {

std::optional<InputMode> mode_named(std::string_view name) {
  if (name == "touch_buttons") return InputMode::TouchButtons;
  if (name == "tilt") return InputMode::Tilt;
  if (name == "steering_wheel") return InputMode::SteeringWheel;
  if (name == "joystick") return InputMode::Joystick;
  return std::nullopt;
}

}  // namespace

void InputModeButton::describe(engine::Binder<InputModeButton>& b) {
  b.field("mode", &InputModeButton::mode)
      .one_of([](std::string_view m) { return mode_named(m).has_value(); }, "touch_buttons, tilt, steering_wheel or joystick")
      .field("selected_color", &InputModeButton::selected_color);
}

bool InputModeButton::selected() const {
  auto* controls = engine().service<DrivingControls>();
  // An unknown name gives nullopt, which equals no mode, so such a button never shows as selected;
  // nor does one without a DrivingControls service.
  return controls && mode_named(mode) == controls->mode();
}

void InputModeButton::start() {
  if (auto* button = game_object().get_component<engine::Button>()) {
    own_color_ = button->color;
    has_own_color_ = true;
  }
}

void InputModeButton::update() {
  auto* button = game_object().get_component<engine::Button>();
  // Without a colour saved in start there is nothing to go back to, so the button is left alone.
  if (!button || !has_own_color_) return;
  button->color = selected() ? selected_color : own_color_;
}

}  // namespace platform::vehicle
