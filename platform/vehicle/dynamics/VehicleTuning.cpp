#include "platform/vehicle/dynamics/VehicleTuning.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace platform::vehicle {
namespace {

void require(bool ok, const std::string& what, const std::string& owner) {
  if (!ok) throw std::invalid_argument(owner + ": " + what);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void validate(const ChassisTuning& t, const std::string& name) {
  require(std::isfinite(t.mass) && t.mass > 0, "mass must be positive", name);
  require(finite(t.half_extents) && t.half_extents.x > 0 && t.half_extents.y > 0 && t.half_extents.z > 0,
          "chassis half extents must be positive", name);
  require(finite(t.com_offset), "centre of mass offset must be finite", name);
  require(t.wheels.size() >= 2, "needs at least two wheels", name);
  for (const WheelMount& w : t.wheels) {
    require(finite(w.position), "wheel position must be finite", name);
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
  require(std::isfinite(s.max_travel) && s.max_travel > 0 && s.max_travel <= s.rest_length,
          "suspension travel must be positive and no longer than the rest length", name);
  require(std::isfinite(t.friction_slip) && t.friction_slip > 0, "friction slip must be positive", name);
  require(std::isfinite(t.roll_influence) && t.roll_influence >= 0 && t.roll_influence <= 1,
          "roll influence must be in [0, 1]", name);
  require(std::isfinite(t.max_brake_force) && t.max_brake_force >= 0, "brake force must not be negative", name);
  require(std::isfinite(t.rolling_resistance) && t.rolling_resistance >= 0 && t.rolling_resistance < 1,
          "rolling resistance must be in [0, 1)", name);
}

namespace {

// Suspension from how it should feel: bounce frequency and damping ratios for
// the whole body, shared out over the wheels the way Bullet applies them.
SuspensionTuning suspension(float hz, float zeta_compression, float zeta_relaxation, int wheels,
                            float rest_length, float max_travel) {
  const float w = 2 * std::numbers::pi_v<float> * hz;
  SuspensionTuning s;
  s.stiffness = w * w / wheels;
  s.damping_compression = 2 * zeta_compression * w / wheels;
  s.damping_relaxation = 2 * zeta_relaxation * w / wheels;
  s.rest_length = rest_length;
  s.max_travel = max_travel;
  return s;
}

void add_axle(ChassisTuning& c, float z, float half_track, float y, float steer, bool driven) {
  c.wheels.push_back({{-half_track, y, z}, steer, driven});
  c.wheels.push_back({{half_track, y, z}, steer, driven});
}

constexpr float kG = 9.81f;

}  // namespace

void validate(const VehicleTuning& tuning) {
  const VehicleTuning& t = tuning;
  const std::string name = "vehicle '" + t.name + "'";
  validate(t.chassis, name);
  bool driven = false, steered = false;
  for (const WheelMount& w : t.chassis.wheels) {
    driven = driven || w.driven;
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
  require(std::isfinite(t.max_steer_at_speed_deg) && t.max_steer_at_speed_deg > 0 &&
              t.max_steer_at_speed_deg <= t.max_steer_standstill_deg,
          "steering lock at speed must be positive and no more than at standstill", name);
  require(std::isfinite(t.steer_rate_deg_s) && t.steer_rate_deg_s > 0, "steering rate must be positive", name);
  require(t.gear_count >= 1, "needs at least one forward gear", name);
  require(!t.hitch || finite(*t.hitch), "hitch position must be finite", name);
}

VehicleTuning dump_truck() {
  VehicleTuning t;
  t.name = "dump truck";
  ChassisTuning& c = t.chassis;
  c.mass = 8000;
  c.half_extents = {1.25f, 1.5f, 4.0f};
  c.com_offset = {0, -0.9f, 0.4f};  // ~1.1 m above ground, engine and cab forward
  add_axle(c, 2.7f, 1.0f, -0.8f, 1, false);
  add_axle(c, -1.6f, 1.0f, -0.8f, 0, true);
  add_axle(c, -3.0f, 1.0f, -0.8f, 0, true);
  c.wheel_radius = 0.8f;
  c.wheel_width = 0.6f;
  c.suspension = suspension(1.4f, 0.35f, 0.55f, 6, 0.5f, 0.3f);
  c.friction_slip = 1.1f;
  c.roll_influence = 0.1f;
  c.max_brake_force = 0.6f * c.mass * kG;
  c.rolling_resistance = 0.03f;
  t.max_engine_force = 0.35f * c.mass * kG;  // climbs a 35 % ramp in low gear
  t.engine_power_kw = 100;
  t.top_speed_kmh = 45;
  t.reverse_top_speed_kmh = 12;
  t.max_steer_standstill_deg = 35;
  t.max_steer_at_speed_deg = 7;
  t.steer_rate_deg_s = 50;
  t.gear_count = 6;
  return t;
}

VehicleTuning wheel_loader() {
  VehicleTuning t;
  t.name = "wheel loader";
  ChassisTuning& c = t.chassis;
  c.mass = 6000;
  c.half_extents = {1.2f, 1.4f, 3.0f};
  c.com_offset = {0, -0.8f, 0.3f};  // bucket arms forward
  add_axle(c, 1.5f, 0.95f, -0.7f, 1, true);
  add_axle(c, -1.5f, 0.95f, -0.7f, -1, true);
  c.wheel_radius = 0.75f;
  c.wheel_width = 0.55f;
  c.suspension = suspension(1.5f, 0.4f, 0.6f, 4, 0.45f, 0.25f);
  c.friction_slip = 1.1f;
  c.roll_influence = 0.15f;
  c.max_brake_force = 0.6f * c.mass * kG;
  c.rolling_resistance = 0.04f;
  t.max_engine_force = 0.45f * c.mass * kG;
  t.engine_power_kw = 70;
  t.top_speed_kmh = 25;
  t.reverse_top_speed_kmh = 12;
  t.max_steer_standstill_deg = 20;  // per axle: 40 degrees between the frames
  t.max_steer_at_speed_deg = 8;
  t.steer_rate_deg_s = 40;
  t.gear_count = 4;
  return t;
}

VehicleTuning trailer_truck() {
  VehicleTuning t;
  t.name = "trailer truck";
  ChassisTuning& c = t.chassis;
  c.mass = 6000;
  c.half_extents = {1.25f, 1.4f, 3.0f};
  c.com_offset = {0, -0.8f, 0.6f};
  add_axle(c, 2.0f, 1.0f, -0.9f, 1, false);
  add_axle(c, -1.2f, 1.0f, -0.9f, 0, true);
  add_axle(c, -2.5f, 1.0f, -0.9f, 0, true);
  c.wheel_radius = 0.55f;
  c.wheel_width = 0.5f;
  c.suspension = suspension(1.5f, 0.4f, 0.6f, 6, 0.45f, 0.25f);
  c.friction_slip = 1.1f;
  c.roll_influence = 0.1f;
  c.max_brake_force = 0.6f * c.mass * kG;
  c.rolling_resistance = 0.03f;
  t.max_engine_force = 0.35f * 11000 * kG;  // sized for tractor plus a loaded trailer
  t.engine_power_kw = 160;
  t.top_speed_kmh = 45;
  t.reverse_top_speed_kmh = 10;
  t.max_steer_standstill_deg = 38;
  t.max_steer_at_speed_deg = 7;
  t.steer_rate_deg_s = 50;
  t.gear_count = 8;
  t.hitch = Vec3{0, -0.45f, -1.85f};  // fifth wheel just ahead of the rear axles
  return t;
}

}  // namespace platform::vehicle
