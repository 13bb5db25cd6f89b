// DrivingControls: the input mode of the on-screen driving controls.
//
// One instance per run, owned by the application and reached as an engine
// service; the mode is the package's own number, which is not the number the
// game stores for the player's choice (the game maps between the two). With a
// store given, the package keeps its mode across runs under a key of its own, so
// a new launch drives with the mode chosen last.
//
//   platform::vehicle::DrivingControls controls;
//   engine.set_service(&controls);
//   engine.service<platform::vehicle::DrivingControls>()->set_input_mode(2);
#pragma once
#include <optional>
#include <string_view>

namespace platform {
class Prefs;
}

namespace platform::vehicle {

enum class InputMode : int {
  TouchButtons = 0,   // throttle, brake and steering buttons
  Tilt = 1,           // steering by the device's motion sensor
  SteeringWheel = 2,  // an on-screen wheel
  Joystick = 3,       // an on-screen stick
};

class DrivingControls {
 public:
  // The mode for a package number; nullopt outside 0..3.
  static std::optional<InputMode> mode_from_number(int number);
  static std::string_view mode_name(InputMode mode);

  // Selects a mode by its package number. A number outside 0..3 is refused
  // (false, logged once) and the current mode stays, so a corrupt setting can
  // never leave the player without controls.
  bool set_input_mode(int number);
  void set_input_mode(InputMode mode);
  // Keeps the mode in `store` (which outlives this) under kStoreKey: the mode
  // stored there is selected now, and every later selection is written.
  void remember_in(Prefs& store);
  static constexpr const char kStoreKey[] = "VehicleInputMode";
  int input_mode() const { return static_cast<int>(mode_); }
  InputMode mode() const { return mode_; }
  // Times a mode was selected, for the controls to notice a change.
  unsigned changes() const { return changes_; }

 private:
  InputMode mode_ = InputMode::TouchButtons;
  unsigned changes_ = 0;
  Prefs* store_ = nullptr;
};

}  // namespace platform::vehicle
