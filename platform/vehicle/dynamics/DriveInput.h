// What the driver (player or autopilot) asks of a vehicle for one physics step.
//
// throttle > 0 drives forward; throttle < 0 brakes while rolling forward and
// engages reverse once the vehicle has nearly stopped, as in most driving games.
// steer > 0 turns right (towards +X). Out-of-range values are clamped and NaN is
// read as zero, so a glitching gamepad cannot launch a truck.
#pragma once

namespace platform::vehicle {

struct DriveInput {
  float throttle = 0;  // [-1, 1]
  float brake = 0;     // [0, 1]
  float steer = 0;     // [-1, 1]
  bool handbrake = false;
};

}  // namespace platform::vehicle
