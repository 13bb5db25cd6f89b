#include "platform/vehicle/dynamics/TrailerTuning.h"

#include <cmath>
#include <stdexcept>

namespace platform::vehicle {

void validate(const TrailerTuning& t) {
  const std::string owner = "trailer '" + t.name + "'";
  validate(t.chassis, owner);
  auto fail = [&](const char* what) { throw std::invalid_argument(owner + ": " + what); };
  if (!std::isfinite(t.king_pin.x) || !std::isfinite(t.king_pin.y) || !std::isfinite(t.king_pin.z))
    fail("king pin must be finite");
  if (!(t.max_hitch_yaw_deg > 0 && t.max_hitch_yaw_deg < 150)) fail("hitch yaw limit must be in (0, 150) degrees");
  if (!(t.max_hitch_pitch_deg > 0 && t.max_hitch_pitch_deg < 60)) fail("hitch pitch limit must be in (0, 60) degrees");
  if (!(t.max_hitch_roll_deg > 0 && t.max_hitch_roll_deg < 45)) fail("hitch roll limit must be in (0, 45) degrees");
}

TrailerTuning flatbed_trailer() {
  TrailerTuning t;
  t.name = "flatbed trailer";
  ChassisTuning& c = t.chassis;
  c.mass = 5000;
  c.half_extents = {1.25f, 0.7f, 5.5f};
  c.com_offset = {0, -0.2f, -0.5f};
  // Axles under the rear of the deck; their springs hang below the box.
  for (float z : {-3.6f, -4.9f}) {
    c.wheels.push_back({{-1.0f, -1.15f, z}, 0, false});
    c.wheels.push_back({{1.0f, -1.15f, z}, 0, false});
  }
  c.wheel_radius = 0.5f;
  c.wheel_width = 0.45f;
  c.suspension.stiffness = 20;
  c.suspension.damping_compression = 1.5f;
  c.suspension.damping_relaxation = 2.2f;
  c.suspension.rest_length = 0.45f;
  c.suspension.max_travel = 0.25f;
  c.friction_slip = 1.1f;
  c.roll_influence = 0.1f;
  c.max_brake_force = 0.6f * c.mass * 9.81f;
  c.rolling_resistance = 0.03f;
  t.king_pin = {0, -0.7f, 4.5f};
  t.max_hitch_yaw_deg = 80;
  t.max_hitch_pitch_deg = 12;
  t.max_hitch_roll_deg = 4;
  return t;
}

}  // namespace platform::vehicle
