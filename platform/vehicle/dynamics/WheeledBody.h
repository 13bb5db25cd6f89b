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
  // Puts the wheels under a body someone else owns and keeps in the world (a
  // game engine's rigid body). The vehicle frame is then the body's own frame:
  // the tuning's box centre sits at `box_centre` in it, and the wheel mounts
  // move with it. The tuning's box and centre of mass are not used; the body
  // keeps its shape. Nothing here adds, removes or deletes the body.
  WheeledBody(btDiscreteDynamicsWorld* world, btRigidBody* body, const ChassisTuning& tuning, Vec3 box_centre,
              const std::string& owner);
  ~WheeledBody();
  WheeledBody(const WheeledBody&) = delete;
  WheeledBody& operator=(const WheeledBody&) = delete;

  void set_controller(Controller controller) { controller_ = std::move(controller); }
  // Called at the first substep after someone else put the body somewhere new
  // (a game engine's teleport, or its kinematic spell ending), with the pose it
  // was put at. The owner usually settles the vehicle there with teleport().
  using PlacedHandler = std::function<void(const Pose& pose)>;
  void set_placed_handler(PlacedHandler handler) { placed_ = std::move(handler); }
  // The world went away first: forget it, so destruction leaves it alone.
  void abandon_world() { world_ = nullptr; }
  void ignore_in_wheel_rays(const btCollisionObject* object);
  void stop_ignoring_in_wheel_rays(const btCollisionObject* object);

  btRigidBody* body() const { return body_; }
  btDiscreteDynamicsWorld* world() const { return world_; }
  const ChassisTuning& tuning() const { return tuning_; }

  // A point given in the tuning's frame (centre of its chassis box) in the
  // vehicle frame, and in the body's centre-of-mass frame.
  btVector3 in_frame(Vec3 p) const { return btVector3(p.x + box_.x, p.y + box_.y, p.z + box_.z); }
  btVector3 in_body(Vec3 p) const { return com_local_.inverse()(in_frame(p)); }

  // The vehicle frame (the chassis box centre, or the caller's body frame) in world space.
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
  void add_wheels(const btVector3& mount_to_com);
  bool moved_by_others(float dt) const;

  btDiscreteDynamicsWorld* world_;
  ChassisTuning tuning_;
  btTransform com_local_;  // centre of mass in the vehicle frame
  Vec3 box_{};  // the tuning's box centre in the vehicle frame
  std::unique_ptr<btBoxShape> box_shape_;
  std::unique_ptr<btCompoundShape> shape_;
  std::unique_ptr<btRigidBody> own_body_;
  btRigidBody* body_ = nullptr;  // own_body_ or the caller's
  std::unique_ptr<Raycaster> raycaster_;
  std::unique_ptr<Raycast> raycast_;
  Controller controller_;
  PlacedHandler placed_;
  bool hold_ = false;
  // Where the body was after the last substep, to tell integration from a teleport.
  bool has_last_ = false;
  bool was_taken_over_ = false;
  btTransform last_{btTransform::getIdentity()};
};

}  // namespace platform::vehicle
