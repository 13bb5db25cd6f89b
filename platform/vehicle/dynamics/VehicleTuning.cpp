/*
 * Rejects a bad tuning by throwing std::invalid_argument at the first rule it breaks, so the order
 * of the checks decides which message the caller sees. The vehicle overload builds a label from
 * the vehicle's name, runs the chassis overload with it, then adds the stricter rules for
 * something that drives itself. A body without an engine can use the chassis overload alone. The
 * tuning is only read, not corrected or clamped.
 */
#include "platform/vehicle/dynamics/VehicleTuning.h"

#include <cmath>
#include <stdexcept>

namespace platform::vehicle {
namespace {

// The owner comes first in the message, as in "vehicle 'x': mass must be positive". The condition
// is evaluated before the call, so it must itself be valid to compute.
void require(bool ok, const std::string& what, const std::string& owner) {
  if (!ok) throw std::invalid_argument(owner + ": " + what);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void validate(const ChassisTuning& t, const std::string& name) {
  // A NaN already fails the comparison; isfinite is what stops infinity, which is greater than 0.
  require(std::isfinite(t.mass) && t.mass > 0, "mass must be positive", name);
  require(finite(t.half_extents) && t.half_extents.x > 0 && t.half_extents.y > 0 && t.half_extents.z > 0,
          "chassis half extents must be positive", name);
  require(finite(t.com_offset), "centre of mass offset must be finite", name);
  // Two wheels are enough for a towed body on one axle; the vehicle overload asks for three.
  require(t.wheels.size() >= 2, "needs at least two wheels", name);
  for (const WheelMount& w : t.wheels) {
    require(finite(w.position), "wheel position must be finite", name);
    // Fractions are allowed: 0.5 is as valid as the full 1 or the opposing -1.
    require(std::isfinite(w.steer) && std::abs(w.steer) <= 1, "wheel steer factor must be in [-1, 1]", name);
  }
  require(std::isfinite(t.wheel_radius) && t.wheel_radius > 0, "wheel radius must be positive", name);
  require(std::isfinite(t.wheel_width) && t.wheel_width > 0, "wheel width must be positive", name);
  const SuspensionTuning& s = t.suspension;
  require(std::isfinite(s.stiffness) && s.stiffness > 0, "suspension stiffness must be positive", name);
  require(std::isfinite(s.damping_compression) && s.damping_compression >= 0 &&
              std::isfinite(s.damping_relaxation) && s.damping_relaxation >= 0,
          "suspension damping must not be negative", name);
  require(std::isfinite(s.rest_length) && s.rest_length > 0, "suspension rest length must be positive", name);
  // Keeps the shortest spring, rest length minus travel, from going negative: the defaults leave
  // 0.5 - 0.3 = 0.2 m.
  require(std::isfinite(s.max_travel) && s.max_travel > 0 && s.max_travel <= s.rest_length,
          "suspension travel must be positive and no longer than the rest length", name);
  require(std::isfinite(t.friction_slip) && t.friction_slip > 0, "friction slip must be positive", name);
  require(std::isfinite(t.roll_influence) && t.roll_influence >= 0 && t.roll_influence <= 1,
          "roll influence must be in [0, 1]", name);
  require(std::isfinite(t.max_brake_force) && t.max_brake_force >= 0, "brake force must not be negative", name);
  require(std::isfinite(t.rolling_resistance) && t.rolling_resistance >= 0 && t.rolling_resistance < 1,
          "rolling resistance must be in [0, 1)", name);
}

void validate(const VehicleTuning& tuning) {
  const VehicleTuning& t = tuning;
  const std::string name = "vehicle '" + t.name + "'";
  validate(t.chassis, name);
  bool driven = false, steered = false;
  for (const WheelMount& w : t.chassis.wheels) {
    driven = driven || w.driven;
    // A wheel that turns against the steering counts too, so rear steering alone is enough.
    steered = steered || w.steer != 0;
  }
  require(t.chassis.wheels.size() >= 3, "a drivable vehicle needs at least three wheels", name);
  require(driven, "no wheel is driven", name);
  require(steered, "no wheel steers", name);
  require(std::isfinite(t.max_engine_force) && t.max_engine_force > 0, "engine force must be positive", name);
  require(std::isfinite(t.engine_power_kw) && t.engine_power_kw > 0, "engine power must be positive", name);
  require(std::isfinite(t.top_speed_kmh) && t.top_speed_kmh > 0, "top speed must be positive", name);
  require(std::isfinite(t.reverse_top_speed_kmh) && t.reverse_top_speed_kmh > 0,
          "reverse top speed must be positive", name);
  require(std::isfinite(t.max_steer_standstill_deg) && t.max_steer_standstill_deg > 0 &&
              t.max_steer_standstill_deg < 80,
          "standstill steering lock must be in (0, 80) degrees", name);
  // Equal locks are accepted and give the same lock at any speed. The limit of 80 degrees carries
  // over from the check above.
  require(std::isfinite(t.max_steer_at_speed_deg) && t.max_steer_at_speed_deg > 0 &&
              t.max_steer_at_speed_deg <= t.max_steer_standstill_deg,
          "steering lock at speed must be positive and no more than at standstill", name);
  require(std::isfinite(t.steer_rate_deg_s) && t.steer_rate_deg_s > 0, "steering rate must be positive", name);
  require(t.gear_count >= 1, "needs at least one forward gear", name);
  // A missing hitch passes, and the short circuit keeps the empty optional from being
  // dereferenced.
  require(!t.hitch || finite(*t.hitch), "hitch position must be finite", name);
}

}  // namespace platform::vehicle
