// The keys of the persistent store, by their literal strings.
//
// Every reader and writer names its key through these, so a typo cannot split
// one setting into two. Absent keys read 0 (integers) or 0.0 (floats).
//
//   prefs.set_int(prefs_keys::level_passed(LevelSelection::LevelNo), 1);
#pragma once
#include <string>

#include "platform/vehicle/DrivingControls.h"

namespace game::prefs_keys {

inline constexpr const char kTotalCash[] = "TotalCash";          // integer: cash, grows by 1000
inline constexpr const char kLevelPassedPrefix[] = "levels";     // + level index: 1 = passed
inline constexpr const char kMobileControl[] = "MobileControl";  // integer: 0 buttons, 1 wheel, 2 tilt
inline constexpr const char kMusic[] = "Music";                  // float: music slider value
inline constexpr const char kSound[] = "Sound";                  // float: sound slider value
inline constexpr const char kOnce[] = "Once";                    // integer: 1 after the first level start
inline constexpr const char kVolumesSet[] = "1";                 // integer: 1 once the menu applied its first volumes

// "levels" followed by the decimal level index: "levels0" .. "levels19".
inline std::string level_passed(int level_index) { return kLevelPassedPrefix + std::to_string(level_index); }

// The stored "MobileControl" values. They number the choices differently from the
// vehicle package's input modes; stored_control() is the one translation.
inline constexpr int kControlTouch = 0;
inline constexpr int kControlSteeringWheel = 1;
inline constexpr int kControlTilt = 2;

// The "MobileControl" value that records choosing `mode` (the joystick has no choice of its own: touch).
constexpr int stored_control(platform::vehicle::InputMode mode) {
  switch (mode) {
    case platform::vehicle::InputMode::SteeringWheel: return kControlSteeringWheel;
    case platform::vehicle::InputMode::Tilt: return kControlTilt;
    case platform::vehicle::InputMode::TouchButtons:
    case platform::vehicle::InputMode::Joystick: break;
  }
  return kControlTouch;
}

}  // namespace game::prefs_keys
