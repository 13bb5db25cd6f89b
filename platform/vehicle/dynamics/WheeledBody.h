// A box chassis on raycast wheels inside the caller's Bullet world: the part a
// powered vehicle and a trailer share. Internal to the vehicle dynamics.
//
// It owns the chassis rigid body (a box in a compound shape, shifted so that the
// body's centre of mass sits at `com_offset`), a btRaycastVehicle for the wheels
// and a wheel raycaster that skips the vehicle's own bodies and trigger volumes.
// Every physics substep it runs the owner's controller, then the wheels.
//
// It also keeps a stopped vehicle parked. Bullet applies wheel friction as
// velocity impulses after gravity has already moved the body, so a braked
// vehicle on a slope slips a little every step and creeps away. While holding,
// the body's motion along the ground is stopped and it is given the impulse
// that cancels gravity along the ground for the next step, as static friction
// would, but never more than the brakes and tyres could hold.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vehicle/dynamics/Pose.h"
#include "platform/vehicle/dynamics/VehicleTuning.h"

namespace platform::vehicle {

class WheeledBody {
 public:
  // Sets drive, brakes, steering and hold for one substep of `dt` seconds.
  using Controller = std::function<void(float dt)>;

  // Throws std::invalid_argument for a null world, a bad tuning or pose.
  WheeledBody(btDiscreteDynamicsWorld* world, const ChassisTuning& tuning, const Pose& start,
              const std::string& owner);
  ~WheeledBody();
  WheeledBody(const WheeledBody&) = delete;
  WheeledBody& operator=(const WheeledBody&) = delete;

  void set_controller(Controller controller) { controller_ = std::move(controller); }
  void ignore_in_wheel_rays(const btCollisionObject* object);
  void stop_ignoring_in_wheel_rays(const btCollisionObject* object);

  btRigidBody* body() const { return body_.get(); }
  btDiscreteDynamicsWorld* world() const { return world_; }
  const ChassisTuning& tuning() const { return tuning_; }

  // The vehicle frame (centre of the chassis box) in world space.
  btTransform frame() const;
  Pose pose() const;
  std::size_t wheel_count() const { return tuning_.wheels.size(); }
  // Wheel centre and orientation (axle along local X) in world space.
  Pose wheel_pose(std::size_t index) const;
  int wheels_on_ground() const;
  // Metres per second along the chassis' forward axis; negative when reversing.
  float forward_speed() const;
  float gravity() const;

  // Puts the vehicle frame at `pose` at rest, springs at their rest length.
  void teleport(const Pose& pose);

  // Controls for the current substep; the controller sets them every substep.
  void set_drive_force(std::size_t wheel, float newtons);
  void set_brake_force(std::size_t wheel, float newtons, float dt);
  void set_steer_angle(std::size_t wheel, float radians_right);
  float steer_angle(std::size_t wheel) const;
  void set_hold(bool on) { hold_ = on; }
  bool holding() const { return hold_; }

 private:
  class Raycaster;
  class Raycast;
  void substep(float dt);
  void apply_hold(float dt);

  btDiscreteDynamicsWorld* world_;
  ChassisTuning tuning_;
  btTransform com_local_;  // centre of mass in the vehicle frame
  std::unique_ptr<btBoxShape> box_;
  std::unique_ptr<btCompoundShape> shape_;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<Raycaster> raycaster_;
  std::unique_ptr<Raycast> raycast_;
  Controller controller_;
  bool hold_ = false;
};

}  // namespace platform::vehicle
