#include "platform/vehicle/dynamics/VehicleDynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/vehicle/dynamics/Trailer.h"
#include "platform/vehicle/dynamics/WheeledBody.h"

namespace platform::vehicle {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr float kDeadZone = 0.05f;    // stick noise is not a wish to drive
constexpr float kShiftKmh = 1.5f;     // D <-> R only this close to a stop
constexpr float kStillKmh = 0.5f;     // below this a vehicle with no throttle parks
constexpr float kIdleRpm = 0.2f;
constexpr float kRpmRate = 2.5f;      // share of the rev range per second

float sanitize(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }

// Least-squares line through (z, steer factor) of the wheels: its slope is the
// path curvature per radian of steering, its zero the point that does not slip.
SteeringGeometry geometry_of(const ChassisTuning& c) {
  double zm = 0, sm = 0;
  for (const WheelMount& w : c.wheels) {
    zm += w.position.z;
    sm += w.steer;
  }
  zm /= c.wheels.size();
  sm /= c.wheels.size();
  double szs = 0, szz = 0;
  for (const WheelMount& w : c.wheels) {
    szs += (w.position.z - zm) * (w.steer - sm);
    szz += (w.position.z - zm) * (w.position.z - zm);
  }
  SteeringGeometry g;
  const double slope = szz > 0 ? szs / szz : 0;
  if (std::abs(slope) < 1e-6) return {1e6f, static_cast<float>(zm)};  // all wheels steer alike: crabs
  g.wheelbase = static_cast<float>(1 / slope);
  g.pivot_z = static_cast<float>(zm - sm / slope);
  return g;
}

}  // namespace

VehicleDynamics::VehicleDynamics(btDiscreteDynamicsWorld* world, const VehicleTuning& tuning, const Pose& start)
    : tuning_(tuning), rpm_(kIdleRpm) {
  validate(tuning_);
  wheels_ = std::make_unique<WheeledBody>(world, tuning_.chassis, start, "vehicle '" + tuning_.name + "'");
  wheels_->set_controller([this](float dt) { control(dt); });
  wheels_->set_placed_handler([this](const Pose& p) { teleport(p); });
  geometry_ = geometry_of(tuning_.chassis);
}

VehicleDynamics::VehicleDynamics(btDiscreteDynamicsWorld* world, btRigidBody* chassis, const VehicleTuning& tuning,
                                 Vec3 box_centre)
    : tuning_(tuning), rpm_(kIdleRpm) {
  validate(tuning_);
  wheels_ = std::make_unique<WheeledBody>(world, chassis, tuning_.chassis, box_centre, "vehicle '" + tuning_.name + "'");
  wheels_->set_controller([this](float dt) { control(dt); });
  wheels_->set_placed_handler([this](const Pose& p) { teleport(p); });
  geometry_ = geometry_of(tuning_.chassis);
  geometry_.pivot_z += box_centre.z;
}

Vec3 ground_box_centre(const ChassisTuning& c) {
  float lowest = c.wheels.empty() ? 0 : c.wheels.front().position.y;
  for (const WheelMount& w : c.wheels) lowest = std::min(lowest, w.position.y);
  // Static sag: per-wheel stiffness is per kilogram, so the body sinks g / (k n).
  const float n = static_cast<float>(std::max<std::size_t>(c.wheels.size(), 1));
  const float sag = std::min(9.81f / (c.suspension.stiffness * n), c.suspension.max_travel);
  return {0, c.suspension.rest_length + c.wheel_radius - sag - lowest, 0};
}

void VehicleDynamics::abandon_world() {
  if (trailer_) trailer_->abandon_world();  // its hitch went with the world
  wheels_->abandon_world();
}

VehicleDynamics::~VehicleDynamics() {
  if (trailer_) trailer_->detach();
}

void VehicleDynamics::step_inputs(const DriveInput& input) {
  input_.throttle = sanitize(input.throttle, -1, 1);
  input_.brake = sanitize(input.brake, 0, 1);
  input_.steer = sanitize(input.steer, -1, 1);
  input_.handbrake = input.handbrake;
}

float VehicleDynamics::speed_kmh() const { return wheels_->forward_speed() * 3.6f; }

float VehicleDynamics::max_steer_angle_rad() const {
  const float t = std::clamp(std::abs(speed_kmh()) / tuning_.top_speed_kmh, 0.0f, 1.0f);
  return (tuning_.max_steer_standstill_deg + (tuning_.max_steer_at_speed_deg - tuning_.max_steer_standstill_deg) * t) *
         kDegToRad;
}

int VehicleDynamics::wheels_on_ground() const { return wheels_->wheels_on_ground(); }
Pose VehicleDynamics::chassis_pose() const { return wheels_->pose(); }
std::size_t VehicleDynamics::wheel_count() const { return wheels_->wheel_count(); }
Pose VehicleDynamics::wheel_pose(std::size_t index) const { return wheels_->wheel_pose(index); }
btRigidBody* VehicleDynamics::rigid_body() const { return wheels_->body(); }

std::vector<Pose> VehicleDynamics::wheel_poses() const {
  std::vector<Pose> poses(wheel_count());
  for (std::size_t i = 0; i < poses.size(); ++i) poses[i] = wheel_pose(i);
  return poses;
}

void VehicleDynamics::teleport(const Pose& pose) {
  wheels_->teleport(pose);
  input_ = {};
  gear_ = 'N';
  steer_ = 0;
  rpm_ = kIdleRpm;
  brake_level_ = 0;
  parked_ = true;
  for (std::size_t i = 0; i < wheel_count(); ++i) wheels_->set_steer_angle(i, 0);
  if (trailer_) trailer_->realign();
}

void VehicleDynamics::control(float dt) {
  const ChassisTuning& c = tuning_.chassis;
  const float v = wheels_->forward_speed();
  const float kmh = v * 3.6f;
  const float throttle = std::abs(input_.throttle) < kDeadZone ? 0.0f : input_.throttle;
  float service = input_.brake;
  float drive = 0;

  // Arcade automatic: pushing against the direction of travel brakes first.
  if (throttle > 0) {
    if (gear_ == 'R' && kmh < -kShiftKmh) {
      service = std::max(service, throttle);
    } else {
      gear_ = 'D';
      drive = throttle;
    }
  } else if (throttle < 0) {
    if (gear_ != 'R' && kmh > kShiftKmh) {
      service = std::max(service, -throttle);
    } else {
      gear_ = 'R';
      drive = throttle;
    }
  }
  if (input_.handbrake || service > 0) drive = 0;  // brakes beat the engine
  const bool still = std::abs(kmh) < kStillKmh;
  // Once stopped, the vehicle stays parked until the driver pulls away, so the
  // wobble of settling springs cannot start it rolling.
  if (parked_) parked_ = drive == 0;
  else parked_ = still && drive == 0;
  const bool hold = parked_;
  if (throttle == 0) {
    if (hold) gear_ = 'N';
    else if (gear_ == 'N') gear_ = kmh > 0 ? 'D' : 'R';
  }
  wheels_->set_hold(hold);
  if (drive != 0 || service > 0 || input_.steer != 0) rigid_body()->activate();

  // Pulling force: full in low gear, then limited by power, faded out just
  // below top speed so the vehicle settles there instead of oscillating.
  float drive_force = 0;
  if (drive != 0) {
    const bool reverse = drive < 0;
    const float top = (reverse ? tuning_.reverse_top_speed_kmh : tuning_.top_speed_kmh) / 3.6f;
    const float along = reverse ? -v : v;
    float force = tuning_.max_engine_force;
    if (along > 0) force = std::min(force, tuning_.engine_power_kw * 1000 / along);
    force *= std::clamp((top - along) / (0.1f * top), 0.0f, 1.0f);
    drive_force = drive * force;
  }

  std::size_t driven = 0, fixed = 0;
  for (const WheelMount& w : c.wheels) {
    driven += w.driven;
    fixed += w.steer == 0;
  }
  const float n = static_cast<float>(c.wheels.size());
  const float per_wheel_brake = c.max_brake_force / n;
  const float rolling = c.rolling_resistance * c.mass * wheels_->gravity() / n;
  for (std::size_t i = 0; i < c.wheels.size(); ++i) {
    const WheelMount& w = c.wheels[i];
    if (w.driven && drive_force != 0) {
      wheels_->set_drive_force(i, drive_force / static_cast<float>(driven));
      wheels_->set_brake_force(i, 0, dt);
      continue;
    }
    float brake = std::max(service * per_wheel_brake, rolling);
    // The handbrake works on the fixed axles (all wheels if every wheel steers).
    if (input_.handbrake && (w.steer == 0 || fixed == 0)) brake = per_wheel_brake;
    wheels_->set_drive_force(i, 0);
    wheels_->set_brake_force(i, brake, dt);
  }
  brake_level_ = hold ? 1.0f : std::max(service, input_.handbrake ? 1.0f : 0.0f);

  // Road wheels turn at a finite rate towards the speed-limited lock.
  const float target = input_.steer * max_steer_angle_rad();
  const float step = tuning_.steer_rate_deg_s * kDegToRad * dt;
  steer_ += std::clamp(target - steer_, -step, step);
  for (std::size_t i = 0; i < c.wheels.size(); ++i) wheels_->set_steer_angle(i, steer_ * c.wheels[i].steer);

  // Engine note: revs climb through a few virtual gears with road speed, and
  // rise under load when pulling away.
  const bool reverse = gear_ == 'R';
  const int gears = reverse ? 1 : tuning_.gear_count;
  const float top = reverse ? tuning_.reverse_top_speed_kmh : tuning_.top_speed_kmh;
  const float position = std::clamp(std::abs(kmh) / top, 0.0f, 1.0f) * static_cast<float>(gears);
  const int in_gear = std::min(static_cast<int>(position), gears - 1);
  const float within = position - static_cast<float>(in_gear);
  const float from_speed = in_gear == 0 ? within : 0.45f + 0.55f * within;
  float rpm_target = kIdleRpm + (1 - kIdleRpm) * std::min(from_speed, 1.0f);
  if (drive != 0) rpm_target = std::max(rpm_target, kIdleRpm + 0.35f * std::abs(drive));
  rpm_ += std::clamp(rpm_target - rpm_, -kRpmRate * dt, kRpmRate * dt);
}

}  // namespace platform::vehicle
