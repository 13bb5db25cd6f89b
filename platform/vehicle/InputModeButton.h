// InputModeButton: a button that chooses one of the vehicle package's input
// modes shows, at once and every frame, whether that mode is the one driving:
// its face takes `selected_color` while it is, and its own colour otherwise.
// (What the button does when pressed is its own on_click.)
//
//   {"type": "Button", "label": "Wheel", ...}, {"type": "InputModeButton", "mode": "steering_wheel"}
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace platform::vehicle {

class InputModeButton : public engine::Component {
  SD_COMPONENT(InputModeButton)
 public:
  std::string mode = "touch_buttons";  // touch_buttons, tilt, steering_wheel or joystick
  engine::Color selected_color{0.93f, 0.55f, 0.12f, 1};

  static void describe(engine::Binder<InputModeButton>& b);
  void start() override;
  void update() override;

  // Whether the mode named is the one the package drives with now.
  bool selected() const;

 private:
  engine::Color own_color_{};
  bool has_own_color_ = false;
};

}  // namespace platform::vehicle
