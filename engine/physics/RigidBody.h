// RigidBody: puts its object under the physics simulation.
//
// The body's shape is the compound of the solid colliders on its object and on
// children that have no RigidBody of their own; triggers on them follow the body.
// Each fixed step the simulated pose is written to the object's transform. Game
// code may still set the transform: the body is moved there (a teleport) and keeps
// its velocity. A kinematic body is not simulated: it follows its transform and
// pushes dynamic bodies on its way.
//
// `drag` damps velocity by 1 / (1 + drag * dt) each step (so does `angular_drag`
// for angular velocity). Scene fields: "mass", "drag", "angular_drag",
// "is_kinematic", "use_gravity".
//
// bt_body() is the Bullet body for the vehicle package; it lives as long as the
// component and is in the world while the component is active and enabled.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Binding.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class PhysicsWorld;

class RigidBody : public Component {
  SD_COMPONENT(RigidBody)
 public:
  RigidBody();
  ~RigidBody() override;

  float mass() const { return mass_; }
  void set_mass(float mass);  // > 0
  float drag() const { return drag_; }
  void set_drag(float drag) { drag_ = drag; }
  float angular_drag() const { return angular_drag_; }
  void set_angular_drag(float drag) { angular_drag_ = drag; }
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool use);
  bool is_kinematic() const { return is_kinematic_; }
  // Switching kinematic off gives the body back to the simulation at rest, where
  // its transform is.
  void set_kinematic(bool kinematic);

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  // radians per second, world axes
  void set_angular_velocity(Vec3 w);
  // A force in newtons through the centre, applied over the next step.
  void add_force(Vec3 force);
  // An instant change of momentum (N·s) through the centre.
  void add_impulse(Vec3 impulse);
  bool sleeping() const;
  void wake_up();

  btRigidBody* bt_body() const { return body_.get(); }
  bool in_physics() const { return physics_ != nullptr; }

  static void describe(Binder<RigidBody>& b);
  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1;
  float drag_ = 0;
  float angular_drag_ = 0.05f;
  bool is_kinematic_ = false;
  bool use_gravity_ = true;

  PhysicsWorld* physics_ = nullptr;
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRigidBody> body_;
  bool in_world_ = false;
  bool shape_dirty_ = true;
  // What the Bullet body was last set up with, to notice field changes.
  float applied_mass_ = -1;
  bool applied_kinematic_ = false;
  bool applied_gravity_ = true;
  uint32_t written_change_count_ = 0;  // transform change count after our last write
  std::array<float, 12> synced_pose_{};  // Bullet pose (basis, origin) the transform last matched
  uint64_t moved_ = 0;                   // physics epoch of its last move or change of shape
};

}  // namespace engine
