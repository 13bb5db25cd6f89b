/*
 * Turns the frame's fingers, the accelerometer or the mouse into steering, throttle and handbrake,
 * keeping wheel angle, stick, held buttons and tilt centre between frames. TouchControls::update
 * places the controls for the window, gives new presses to the control under them, then reads the
 * owned pointers back into state and finally into a DriveInput. It needs to run on consecutive
 * frames in one mode, since a gap or a change of mode drops what was held. The free functions and
 * SteeringWheelGrip do the arithmetic and know nothing of pointers.
 */
#include "platform/vehicle/onscreen/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace platform::vehicle {
namespace {

using engine::CanvasFit;
using engine::kDegToRad;
using engine::kPi;
using engine::kRadToDeg;
using engine::Pointer;
using engine::PointerOwner;

constexpr float kTiltFullDegrees = 30;
constexpr float kStickDeadZone = 0.12f;

// Brings an angle into (-pi, pi], so a step across the seam stays short: from 3.1 to -3.1 is -6.2,
// which becomes about +0.08.
float wrap_pi(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a <= -kPi) a += 2 * kPi;
  return a;
}

// Rescales what lies beyond the dead zone, so the output grows from 0 at its edge without a jump
// and still reaches 1: 0.56 gives 0.44 / 0.88 = 0.5.
float dead_zone(float v) {
  float m = std::fabs(v);
  if (m < kStickDeadZone) return 0;
  return std::copysign((m - kStickDeadZone) / (1 - kStickDeadZone), v);
}

// The width test keeps a control the mode does not use from being hit at its empty place.
bool on(const ScreenRect& r, float x, float y) { return r.w > 0 && r.contains(x, y); }

}  // namespace

DriveControlsLayout layout_drive_controls(InputMode mode, float w, float h) {
  DriveControlsLayout l;
  float s = CanvasFit::for_window(w, h).scale;
  l.scale = s;
  float m = 28 * s;
  // Square areas like the images; the pedals drawn in them are narrower, so the
  // thumb has room to spare.
  float pedal = 190 * s;
  // At scale 1 in a 1280 x 720 window the gas area starts at (1062, 502), the brake at (864, 502)
  // and the handbrake, centred above the brake, at (917, 410).
  l.gas = {w - m - pedal, h - m - pedal, pedal, pedal};
  l.brake = {l.gas.x - 8 * s - pedal, h - m - pedal, pedal, pedal};
  l.handbrake = {l.brake.x + (pedal - 84 * s) * 0.5f, l.brake.y - 8 * s - 84 * s, 84 * s, 84 * s};
  switch (mode) {
    case InputMode::TouchButtons:
      l.left = {m, h - m - 150 * s, 150 * s, 150 * s};
      l.right = {m + 174 * s, h - m - 150 * s, 150 * s, 150 * s};
      break;
    case InputMode::Tilt:
      l.calibrate = {m, h - m - 60 * s, 200 * s, 60 * s};
      l.tilt_bar = {m, l.calibrate.y - 24 * s - 36 * s, 340 * s, 36 * s};
      break;
    case InputMode::SteeringWheel:
      l.wheel = {m + 150 * s, h - m - 150 * s, 150 * s};
      break;
    case InputMode::Joystick:
      l.stick = {m + 140 * s, h - m - 140 * s, 140 * s};
      // The stick drives and brakes; the pedals would only be in the way.
      l.gas = l.brake = {};
      // Placed anew, because its first place was reckoned from the brake pedal just removed.
      l.handbrake = {w - m - 110 * s, h - m - 110 * s, 110 * s, 110 * s};
      break;
  }
  return l;
}

// Only the reference angle is taken, so the wheel does not jump to the finger, and a wheel caught
// while springing back goes on from where it is.
void SteeringWheelGrip::grab(float pointer_angle) {
  held_ = true;
  last_angle_ = pointer_angle;
}

// Angles add up in small steps, so the wheel turns past half a turn without
// jumping back.
void SteeringWheelGrip::drag(float pointer_angle) {
  if (!held_) return;
  float step = wrap_pi(pointer_angle - last_angle_);
  last_angle_ = pointer_angle;
  // Turning beyond the stop is not stored, so the wheel answers at once when the finger turns
  // back.
  degrees_ = std::clamp(degrees_ + step * kRadToDeg, -kMaxDegrees, kMaxDegrees);
}

void SteeringWheelGrip::update(float dt) {
  if (held_) return;
  float back = kReturnDegreesPerSecond * std::max(dt, 0.0f);
  // At 1/60 s the spring takes back 12 degrees. A remainder no larger than that becomes exactly 0,
  // else the wheel would swing around the middle.
  degrees_ = std::fabs(degrees_) <= back ? 0.0f : degrees_ - std::copysign(back, degrees_);
}

StickReading stick_reading(float dx, float dy, float radius) {
  StickReading r;
  if (radius <= 0) return r;
  float x = dx / radius, y = dy / radius;
  float len = std::sqrt(x * x + y * y);
  // Beyond the rim the direction is kept and the length cut to 1, so a finger sliding off the base
  // still steers.
  if (len > 1) {
    x /= len;
    y /= len;
  }
  r.knob_x = x;
  r.knob_y = y;
  // The dead zone works on each axis alone, so a slightly slanted push forward drives straight,
  // while the knob keeps the raw offset.
  r.steer = dead_zone(x);
  float v = dead_zone(y);
  r.throttle = std::max(0.0f, -v);  // up drives
  r.brake = std::max(0.0f, v);
  return r;
}

// Upright gives (0, 9.8) and 0 degrees; turned a quarter clockwise, gravity's reaction lies along
// -x and gives +90.
float device_roll_degrees(float accel_x, float accel_y) { return std::atan2(-accel_x, accel_y) * kRadToDeg; }

float tilt_steer(float roll_degrees, float centre_degrees) {
  // Takes the short way round: a roll of -175 with the centre at 175 is +10 degrees, a third of
  // full lock.
  float d = std::remainder(roll_degrees - centre_degrees, 360.0f);
  return std::clamp(d / kTiltFullDegrees, -1.0f, 1.0f);
}

// The wheel's angle and the tilt calibration survive; later updates spring the wheel back.
void TouchControls::reset() {
  wheel_.let_go();
  stick_held_ = false;
  stick_ = {};
  left_ = right_ = gas_ = brake_ = handbrake_ = calibrating_ = false;
}

bool TouchControls::over_control(float x, float y) const {
  const auto& l = layout_;
  return on(l.left, x, y) || on(l.right, x, y) || on(l.gas, x, y) || on(l.brake, x, y) || on(l.handbrake, x, y) ||
         on(l.calibrate, x, y) || (l.wheel.r > 0 && l.wheel.contains(x, y)) || (l.stick.r > 0 && l.stick.contains(x, y));
}

DriveInput TouchControls::update(UiInput& input, InputMode mode, float w, float h, float dt,
                                      const std::optional<std::array<float, 3>>& accel) {
  // Not drawn for a while, or drawn for another mode: nothing may stay held.
  if (mode != mode_ || input.frame() != last_frame_ + 1) {
    reset();
    if (mode != mode_) wheel_.reset();
    // Fingers still down from before stay owned but do nothing until lifted, so they cannot press
    // a control that now lies under them.
    for (auto& p : input.pointers())
      if (p.owner == PointerOwner::Controls) p.control = kIgnored;
  }
  mode_ = mode;
  last_frame_ = input.frame();
  layout_ = layout_drive_controls(mode, w, h);
  const DriveControlsLayout& l = layout_;
  left_ = right_ = gas_ = brake_ = handbrake_ = calibrating_ = false;

  DriveInput out;
  if (input.modal()) {
    reset();
    wheel_.update(dt);
    return out;
  }

  // New presses that nothing above took.
  for (Pointer& p : input.pointers()) {
    if (!p.pressed_now || p.owner != PointerOwner::None) continue;
    float x = p.down_x, y = p.down_y;
    int control = -1;
    if (l.wheel.r > 0 && l.wheel.contains(x, y)) {
      // A second finger on a held wheel is claimed too, but ignored.
      control = wheel_.held() ? kIgnored : kWheel;
      if (control == kWheel) {
        wheel_pointer_ = p.id;
        wheel_.grab(std::atan2(y - l.wheel.cy, x - l.wheel.cx));
      }
    } else if (l.stick.r > 0 && l.stick.contains(x, y)) {
      control = stick_held_ ? kIgnored : kStick;
      if (control == kStick) {
        stick_pointer_ = p.id;
        stick_held_ = true;
      }
    } else if (on(l.calibrate, x, y)) {
      control = kCalibrate;
    } else if (on(l.left, x, y) || on(l.right, x, y) || on(l.gas, x, y) || on(l.brake, x, y) ||
               on(l.handbrake, x, y)) {
      control = kButtons;
    }
    if (control >= 0) {
      p.owner = PointerOwner::Controls;
      p.control = control;
    }
  }

  std::optional<float> roll;
  if (accel) roll = device_roll_degrees((*accel)[0], (*accel)[1]);
  if (roll && !roll_calibrated_) {
    centre_roll_ = *roll;  // the way the player holds the device at first counts as straight
    roll_calibrated_ = true;
  }

  bool wheel_still_held = false, stick_still_held = false;
  for (Pointer& p : input.pointers()) {
    if (p.owner != PointerOwner::Controls) continue;
    switch (p.control) {
      case kButtons:
        if (!p.down) break;
        left_ = left_ || on(l.left, p.x, p.y);
        right_ = right_ || on(l.right, p.x, p.y);
        gas_ = gas_ || on(l.gas, p.x, p.y);
        brake_ = brake_ || on(l.brake, p.x, p.y);
        handbrake_ = handbrake_ || on(l.handbrake, p.x, p.y);
        break;
      case kWheel: {
        if (p.id != wheel_pointer_ || !wheel_.held()) break;
        float dx = p.x - l.wheel.cx, dy = p.y - l.wheel.cy;
        // Near the hub the angle of the finger is noise.
        if (dx * dx + dy * dy > (0.2f * l.wheel.r) * (0.2f * l.wheel.r)) wheel_.drag(std::atan2(dy, dx));
        if (p.down) wheel_still_held = true;
        break;
      }
      case kStick:
        if (p.id != stick_pointer_ || !stick_held_) break;
        stick_ = stick_reading(p.x - l.stick.cx, p.y - l.stick.cy, l.stick.r);
        if (p.down) stick_still_held = true;
        break;
      case kCalibrate:
        calibrating_ = p.down;
        if (p.released_now) {
          if (roll) centre_roll_ = *roll;
          else centre_mouse_x_ = p.x;  // drag from the button to where straight ahead should be
        }
        break;
      default:
        break;
    }
  }
  // Also covers a finger that is gone from the pointer list. Letting go comes before the update
  // below, so the spring starts in this same frame.
  if (!wheel_still_held) wheel_.let_go();
  if (!stick_still_held) {
    stick_held_ = false;
    stick_ = {};
  }
  wheel_.update(dt);

  if (mode == InputMode::Tilt) {
    if (roll) {
      tilt_ = tilt_steer(*roll, centre_roll_);
    } else if (input.mouse_seen()) {
      // Full lock is a quarter of the window from the centre: in a 1280 wide window with its
      // middle at 640, the mouse at 800 steers 0.5.
      float centre = centre_mouse_x_ >= 0 ? centre_mouse_x_ : w * 0.5f;
      tilt_ = std::clamp((input.mouse_x() - centre) / std::max(1.0f, w * 0.25f), -1.0f, 1.0f);
    } else {
      tilt_ = 0;
    }
  }

  switch (mode) {
    case InputMode::TouchButtons: out.steer = (right_ ? 1.0f : 0.0f) - (left_ ? 1.0f : 0.0f); break;
    case InputMode::Tilt: out.steer = tilt_; break;
    case InputMode::SteeringWheel: out.steer = wheel_.steer(); break;
    case InputMode::Joystick:
      out.steer = stick_.steer;
      out.throttle = stick_.throttle - stick_.brake;
      break;
  }
  // Gas and brake pressed together cancel out to 0, as the two arrows do.
  if (mode != InputMode::Joystick) out.throttle = (gas_ ? 1.0f : 0.0f) - (brake_ ? 1.0f : 0.0f);
  out.handbrake = handbrake_;
  return out;
}

}  // namespace platform::vehicle
