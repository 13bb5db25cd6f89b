// The driving physics of one powered site vehicle on Bullet's raycast vehicle.
//
// The caller owns the Bullet world and steps it at a fixed 0.02 s; before each
// step it hands the driver's wishes to step_inputs(). Nothing here reads a clock:
// controls are worked out inside every physics substep from the vehicle's own
// state, so the same inputs give the same motion bit for bit.
//
// The drivetrain is an arcade automatic: throttle forward drives in D, throttle
// back brakes and, once nearly stopped, selects R. A vehicle that has come to a
// stop with no throttle (or was just placed) is held on its brakes until the
// driver pulls away, so it does not creep down a slope. Steering
// lock shrinks with speed. The rigid body is exposed so the engine can change
// its flags (kinematic while placed, collision groups); while it is kinematic
// the wheels do nothing.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/vehicle/dynamics/DriveInput.h"
#include "platform/vehicle/dynamics/Pose.h"
#include "platform/vehicle/dynamics/VehicleTuning.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace platform::vehicle {

class Trailer;
class WheeledBody;

// Where the tuning's chassis box centre goes in a body whose origin is on the
// ground: high enough that the loaded springs settle with the origin at ground level.
Vec3 ground_box_centre(const ChassisTuning& tuning);

// How the wheel layout turns the vehicle: the path curves by
// tan(steer_angle_rad()) / wheelbase about a point `pivot_z` along the vehicle
// frame's Z axis (the rear axles of a truck, the middle of a wheel loader).
struct SteeringGeometry {
  float wheelbase = 0;
  float pivot_z = 0;
};

class VehicleDynamics {
 public:
  // Adds the vehicle to `world` with its chassis box centred on `start`. Throws
  // std::invalid_argument for a null world, a bad tuning or a bad pose.
  VehicleDynamics(btDiscreteDynamicsWorld* world, const VehicleTuning& tuning, const Pose& start = {});
  // Builds the vehicle on `chassis`, a body the caller owns and keeps in
  // `world` (a game engine's rigid body with its own shape). Only the wheels
  // are added; the body is never added, removed or deleted here. The vehicle
  // frame is the body's frame, with the tuning's chassis box centred on
  // `box_centre` in it (see ground_box_centre()). Throws like the above.
  VehicleDynamics(btDiscreteDynamicsWorld* world, btRigidBody* chassis, const VehicleTuning& tuning,
                  Vec3 box_centre);
  ~VehicleDynamics();
  VehicleDynamics(const VehicleDynamics&) = delete;
  VehicleDynamics& operator=(const VehicleDynamics&) = delete;

  // Controls for the coming physics step(s); kept until the next call.
  void step_inputs(const DriveInput& input);

  float speed_kmh() const;  // along the chassis, negative when reversing
  char gear() const { return gear_; }  // 'D', 'R' or 'N'
  float engine_rpm() const { return rpm_; }  // 0..1, idles at about 0.2
  float steer_angle_rad() const { return steer_; }  // road wheels, positive right
  float max_steer_angle_rad() const;  // lock allowed at the current speed
  float brake_level() const { return brake_level_; }  // 0..1, 1 while parked
  bool parked() const { return parked_; }  // held on the brakes until throttle
  int wheels_on_ground() const;
  SteeringGeometry steering_geometry() const { return geometry_; }

  Pose chassis_pose() const;  // centre of the chassis box
  std::size_t wheel_count() const;
  Pose wheel_pose(std::size_t index) const;  // axle along the wheel's local X
  std::vector<Pose> wheel_poses() const;

  // Puts the vehicle at rest at `pose`; a hitched trailer comes along behind.
  void teleport(const Pose& pose);

  btRigidBody* rigid_body() const;
  const VehicleTuning& tuning() const { return tuning_; }
  // For an engine whose physics world was torn down before its vehicles: the
  // vehicle then leaves the (gone) world and its bodies untouched when deleted,
  // and so does a trailer it tows.
  void abandon_world();

 private:
  friend class Trailer;
  void control(float dt);

  VehicleTuning tuning_;
  std::unique_ptr<WheeledBody> wheels_;
  SteeringGeometry geometry_;
  DriveInput input_;
  char gear_ = 'N';
  float steer_ = 0;
  float rpm_;
  float brake_level_ = 0;
  bool parked_ = true;  // a new vehicle stands on its brakes
  Trailer* trailer_ = nullptr;
};

}  // namespace platform::vehicle
