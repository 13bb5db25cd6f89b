#include "platform/vehicle/dynamics/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/vehicle/dynamics/VehicleDynamics.h"

namespace platform::vehicle {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegToRad = kPi / 180;
constexpr float kStopDecel = 1.5f;    // m/s^2 planned when coming to the target
constexpr float kLateralAccel = 1.5f; // m/s^2 allowed in turns; these are tall trucks
constexpr float kCreep = 1.0f;        // m/s, never plan to crawl slower than this

float sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

DriveInput steer_towards(const VehicleDynamics& vehicle, float target_x, float target_z, float arrive_radius) {
  if (!std::isfinite(target_x) || !std::isfinite(target_z))
    throw std::invalid_argument("steer_towards: target must be finite");
  if (!(arrive_radius >= 0)) throw std::invalid_argument("steer_towards: arrive radius must not be negative");

  const Pose pose = vehicle.chassis_pose();
  const Vec3 f3 = pose.forward();
  const float flat = std::hypot(f3.x, f3.z);
  if (flat < 1e-3f) return {0, 1, 0, false};  // standing on its nose: just brake
  const float fx = f3.x / flat, fz = f3.z / flat;
  const float rx = fz, rz = -fx;  // right of the heading (+X when facing +Z)

  const float to_x = target_x - pose.px, to_z = target_z - pose.pz;
  const float distance = std::hypot(to_x, to_z);
  if (distance <= arrive_radius) return {0, 1, 0, false};

  // Steer from the point that follows the path without slipping sideways.
  const SteeringGeometry geometry = vehicle.steering_geometry();
  const float px = pose.px + fx * geometry.pivot_z, pz = pose.pz + fz * geometry.pivot_z;
  const float dx = target_x - px, dz = target_z - pz;
  const float reach = std::max(std::hypot(dx, dz), 0.5f);
  const float alpha = std::atan2(dx * rx + dz * rz, dx * fx + dz * fz);  // positive: target on the right

  // Back up to a target close behind, turn round for one far behind. The
  // current gear gives the decision some hysteresis.
  const VehicleTuning& tuning = vehicle.tuning();
  const float lock = tuning.max_steer_standstill_deg * kDegToRad;
  const float turn_radius = std::abs(geometry.wheelbase) / std::tan(lock);
  const float reverse_range = std::max(3 * turn_radius, 15.0f);
  const bool reverse = vehicle.gear() == 'R' ? std::abs(alpha) > 60 * kDegToRad && distance < 1.3f * reverse_range
                                             : std::abs(alpha) > 100 * kDegToRad && distance < reverse_range;
  const float direction = reverse ? -1.0f : 1.0f;
  // Bearing of the target from the direction of travel.
  const float bearing = reverse ? sign(alpha) * (kPi - std::abs(alpha)) : alpha;

  // Pure pursuit: the arc through the target, as a road-wheel angle. Reversing
  // on a right lock also bends the path to the vehicle's right.
  const float curvature = 2 * std::sin(bearing) / reach;
  float steer;
  if (std::abs(bearing) > kPi / 2) {
    steer = sign(bearing);  // turning round: full lock
  } else {
    const float wheel_angle = std::atan(curvature * geometry.wheelbase);
    steer = std::clamp(wheel_angle / vehicle.max_steer_angle_rad(), -1.0f, 1.0f);
  }

  // Speed wanted: top speed, less for the bend, less again to stop in time.
  const float top = (reverse ? 0.8f * tuning.reverse_top_speed_kmh : 0.9f * tuning.top_speed_kmh) / 3.6f;
  float wanted = std::min(top, std::sqrt(2 * kStopDecel * std::max(distance - 0.5f * arrive_radius, 0.0f)));
  if (std::abs(curvature) > 1e-4f) wanted = std::min(wanted, std::sqrt(kLateralAccel / std::abs(curvature)));
  if (std::abs(bearing) > kPi / 2) wanted = std::min(wanted, 3.0f);
  wanted = std::max(wanted, kCreep);

  DriveInput input;
  input.steer = steer;
  const float along = direction * vehicle.speed_kmh() / 3.6f;  // speed in the direction we want
  if (along < -0.3f) {
    input.throttle = direction;  // rolling the wrong way: the gearbox brakes first
  } else if (along < wanted) {
    input.throttle = direction * std::clamp(0.15f + 0.5f * (wanted - along), 0.0f, 1.0f);
  } else if (along > wanted + 0.3f) {
    input.brake = std::clamp(0.4f * (along - wanted), 0.0f, 1.0f);
  }
  return input;
}

}  // namespace platform::vehicle
