// Everything that makes a dump truck feel different from a wheel loader.
//
// A vehicle is a box-shaped chassis riding on raycast wheels. Positions are in
// the vehicle frame: origin at the centre of the chassis box, Y up, +Z forward,
// +X right. Forces are newtons, lengths metres, speeds km/h, angles degrees.
// The game's vehicles are tuned in data files (platform/vehicle/TuningFile.h).
// validate() rejects tunings that would make Bullet misbehave (zero mass, no
// wheels, wheels outside any sensible range) with std::invalid_argument.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/vehicle/dynamics/Pose.h"

namespace platform::vehicle {

struct WheelMount {
  Vec3 position;      // top of the suspension (start of the wheel's ray)
  float steer = 0;    // 1 turns with the steering, -1 turns against it, 0 fixed
  bool driven = false;
};

// Bullet scales suspension by chassis mass: per-wheel spring force is
// stiffness * compression * mass, so stiffness * wheel count = (2*pi*f)^2 for a
// body bouncing at f Hz, and the damping values likewise are per kilogram.
struct SuspensionTuning {
  float stiffness = 20;
  float damping_compression = 2;
  float damping_relaxation = 3;
  float rest_length = 0.5f;  // unloaded spring length
  float max_travel = 0.3f;   // either way from rest
};

struct ChassisTuning {
  float mass = 1000;                   // kg
  Vec3 half_extents{1, 0.75f, 2};      // chassis box
  Vec3 com_offset{0, -0.5f, 0};        // centre of mass from the box centre
  std::vector<WheelMount> wheels;
  float wheel_radius = 0.4f;
  float wheel_width = 0.3f;            // drawing only; wheels are rays
  SuspensionTuning suspension;
  float friction_slip = 1.1f;          // tyre grip: friction force per newton of load
  float roll_influence = 0.1f;         // 0..1, how far cornering forces roll the body
  float max_brake_force = 10000;       // all wheels together
  float rolling_resistance = 0.03f;    // share of weight that slows a coasting vehicle
};

struct VehicleTuning {
  std::string name;
  ChassisTuning chassis;
  float max_engine_force = 10000;      // at the wheels, in the lowest gear
  float engine_power_kw = 100;         // caps pulling force at speed: F <= P / v
  float top_speed_kmh = 50;
  float reverse_top_speed_kmh = 12;
  float max_steer_standstill_deg = 35;
  float max_steer_at_speed_deg = 8;    // reached at top speed
  float steer_rate_deg_s = 60;         // how fast the road wheels turn
  int gear_count = 5;                  // forward gears heard in the engine note
  std::optional<Vec3> hitch;           // where a trailer's king pin sits
};

// `owner` names the vehicle in the error message.
void validate(const ChassisTuning& tuning, const std::string& owner = "chassis");
void validate(const VehicleTuning& tuning);

}  // namespace platform::vehicle
