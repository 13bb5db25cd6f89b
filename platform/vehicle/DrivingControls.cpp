/*
 * Holds the current input mode and counts selections, so that controls can notice one by comparing
 * changes(). Numbers pass through mode_from_number before they reach the enum overload, the one
 * place that changes mode_ and writes the store.
 */
#include "platform/vehicle/DrivingControls.h"

#include <string>

#include "engine/core/Log.h"
#include "platform/Prefs.h"

namespace platform::vehicle {

std::optional<InputMode> DrivingControls::mode_from_number(int number) {
  if (number < 0 || number > 3) return std::nullopt;
  return static_cast<InputMode>(number);
}

std::string_view DrivingControls::mode_name(InputMode mode) {
  switch (mode) {
    case InputMode::TouchButtons: return "touch buttons";
    case InputMode::Tilt: return "tilt";
    case InputMode::SteeringWheel: return "steering wheel";
    case InputMode::Joystick: return "joystick";
  }
  return "unknown";
}

void DrivingControls::set_input_mode(InputMode mode) {
  mode_ = mode;
  ++changes_;
  // Written only when the stored number differs, so choosing the same mode again costs no write,
  // though changes_ still goes up.
  if (store_ && store_->get_int(kStoreKey) != static_cast<int>(mode)) store_->set_int(kStoreKey, static_cast<int>(mode));
}

void DrivingControls::remember_in(Prefs& store) {
  store_ = nullptr;  // reading back what is stored writes nothing
  // The int overload runs here, so a stored number outside 0..3 is refused and the current mode
  // stays.
  set_input_mode(store.get_int(kStoreKey));
  store_ = &store;
}

bool DrivingControls::set_input_mode(int number) {
  auto mode = mode_from_number(number);
  if (!mode) {
    engine::log_once(engine::LogLevel::Warn, "input-mode-" + std::to_string(number),
                     "driving controls: no input mode " + std::to_string(number) + " (0..3); keeping " +
                         std::string(mode_name(mode_)));
    return false;
  }
  set_input_mode(*mode);
  return true;
}

}  // namespace platform::vehicle
