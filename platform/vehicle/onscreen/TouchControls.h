// TouchControls: the on-screen driving controls as places and state, without
// drawing, so that their behaviour is tested with synthetic fingers and no window.
// OnScreenControls draws them and feeds them the frame's pointers.
//
// Input modes (InputMode): arrow buttons and pedals, tilt and pedals, steering wheel
// and pedals, a virtual stick (x steers, up drives, down brakes). Every mode also has
// a handbrake button. Each finger counts alone: one can hold the gas pedal while
// another turns the wheel. A finger that went down on a pedal or arrow presses
// whichever of them it is over now (sliding from gas to brake works); the wheel,
// the stick and the calibrate button belong to the finger that pressed them until
// it is lifted. Places follow the window's corners, sized by the canvas scale
// min(w/1280, h/720), so they stay under the thumbs on wide phones.
//
//   TouchControls c;
//   DriveInput in = c.update(input, mode, w, h, dt, accel);
#pragma once
#include <array>
#include <optional>

#include "engine/ui/imgui/UiInput.h"
#include "engine/ui/imgui/UiLayout.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/dynamics/DriveInput.h"

namespace platform::vehicle {

using engine::PointerId;
using engine::ScreenRect;
using engine::UiInput;

struct ControlCircle {
  float cx = 0, cy = 0, r = 0;
  bool contains(float x, float y) const { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }
};

// Where each control of a mode sits in a w x h window; unused controls have size 0.
struct DriveControlsLayout {
  float scale = 1;
  ScreenRect left, right, gas, brake, handbrake, calibrate, tilt_bar;
  ControlCircle wheel, stick;
};
DriveControlsLayout layout_drive_controls(InputMode mode, float window_w, float window_h);

// The steering wheel: turned by dragging around its centre, up to +-270 degrees of
// wheel (+-1 of steering); it springs back to straight once let go. Angles are
// screen angles in radians (clockwise positive, as y points down), so turning
// clockwise steers right.
class SteeringWheelGrip {
 public:
  static constexpr float kMaxDegrees = 270;
  static constexpr float kReturnDegreesPerSecond = 720;

  void grab(float pointer_angle);
  void drag(float pointer_angle);
  void let_go() { held_ = false; }
  void update(float dt);  // the spring, while not held
  void reset() { *this = {}; }

  bool held() const { return held_; }
  float degrees() const { return degrees_; }
  float steer() const { return degrees_ / kMaxDegrees; }

 private:
  bool held_ = false;
  float last_angle_ = 0;
  float degrees_ = 0;
};

// The stick: offset of the finger from the stick's centre, in stick radii.
struct StickReading {
  float steer = 0, throttle = 0, brake = 0;
  float knob_x = 0, knob_y = 0;  // the knob's offset, limited to the base (radii)
};
StickReading stick_reading(float dx, float dy, float radius);

// Tilt: the device's clockwise roll in the screen plane from an accelerometer
// reading (SDL: device axes, +y towards the top of the device), in degrees.
float device_roll_degrees(float accel_x, float accel_y);
// Steering for a roll, measured from the calibrated centre; full lock at 30 degrees.
float tilt_steer(float roll_degrees, float centre_degrees);

class TouchControls {
 public:
  enum Control { kButtons = 0, kWheel, kStick, kCalibrate, kIgnored };

  // Reads the frame's pointers (those no one else took) for `mode` and
  // returns what they ask: the brake pedal (or the stick pulled back) is a
  // negative throttle, which brakes and, at a standstill, reverses. `accel` is the accelerometer reading (x, y, z in m/s^2)
  // when the device has one; without it tilt steering follows the mouse's
  // horizontal position against the calibrated centre.
  DriveInput update(UiInput& input, InputMode mode, float window_w, float window_h, float dt,
                         const std::optional<std::array<float, 3>>& accel);
  // Lets go of everything (the controls are hidden).
  void reset();

  const DriveControlsLayout& layout() const { return layout_; }
  const SteeringWheelGrip& wheel() const { return wheel_; }
  const StickReading& stick() const { return stick_; }
  float tilt_steer_value() const { return tilt_; }
  bool pressed_left() const { return left_; }
  bool pressed_right() const { return right_; }
  bool pressed_gas() const { return gas_; }
  bool pressed_brake() const { return brake_; }
  bool pressed_handbrake() const { return handbrake_; }
  bool pressed_calibrate() const { return calibrating_; }
  uint64_t last_frame() const { return last_frame_; }  // UiInput frame of the last update
  // True when (x, y) lies on a control of the last update (the mouse is "over the UI").
  bool over_control(float x, float y) const;

 private:
  DriveControlsLayout layout_;
  SteeringWheelGrip wheel_;
  PointerId wheel_pointer_ = 0;
  StickReading stick_;
  PointerId stick_pointer_ = 0;
  bool stick_held_ = false;
  float centre_roll_ = 0;
  bool roll_calibrated_ = false;
  float centre_mouse_x_ = -1;  // < 0: the window's middle
  float tilt_ = 0;
  bool left_ = false, right_ = false, gas_ = false, brake_ = false, handbrake_ = false, calibrating_ = false;
  std::optional<InputMode> mode_;  // of the last update
  uint64_t last_frame_ = 0;
};

}  // namespace platform::vehicle
