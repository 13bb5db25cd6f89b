// Collider: the shape of an object for the physics world. Concrete shapes
// (BoxCollider) derive from it.
//
// Where a collider goes depends on the objects around it, re-evaluated at a step
// whenever one of them, its fields or the bodies in the world changed:
//   - on an object with a RigidBody, or below one (nearest ancestor with an active
//     RigidBody), a solid collider is part of that body's compound shape and moves
//     with it; a vehicle's child boxes are its body;
//   - with no RigidBody anywhere above, it is static and follows its object's
//     transform when game code moves it;
//   - a trigger (`is_trigger`) never collides: it is a collision-only volume placed
//     where its object is, and reports overlaps through on_trigger_enter/exit.
// The shape scales with the object's lossy scale. The collider takes part only
// while it is enabled and its object active: on_enable adds it, on_disable (also on
// deactivation and destroy) removes it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
 public:
  Vec3 center{};          // in the object's local space (scaled with it)
  bool is_trigger = false;

  // Out of line, where the Bullet types are complete, so that game code can add a
  // collider with add_component<BoxCollider>() without Bullet's headers.
  Collider();
  ~Collider() override;

  // The body this collider moves with: its own object's or the nearest ancestor's
  // active RigidBody; null for a static collider.
  RigidBody* attached_rigidbody() const;
  // True while the collider is in a physics world.
  bool in_physics() const { return physics_ != nullptr; }

  // Its place in the physics world since the last step (None before the first).
  enum class Role { None, Static, Trigger, BodyPart };
  Role role() const { return mode_; }

  void on_enable() override;
  void on_disable() override;

 protected:
  // Dimensions of the shape at this world scale (a box: its half extents); a
  // change of them rebuilds the shape.
  virtual Vec3 shape_dimensions(Vec3 lossy_scale) const = 0;
  virtual std::unique_ptr<btCollisionShape> create_shape(Vec3 dimensions) const = 0;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;
  uint64_t serial_ = 0;  // new on every registration, names the collider in overlap pairs
  Role mode_ = Role::None;
  RigidBody* body_ = nullptr;  // the body it is part of or follows
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // static and trigger colliders
  Vec3 dims_{};
  bool pose_valid_ = false;
  Vec3 pose_position_{};
  Quat pose_rotation_{};
  uint64_t moved_ = 0;  // physics epoch of its last change in Bullet
  // What its place in Bullet was worked out from, so that an unchanged collider is skipped.
  bool sync_valid_ = false;
  uint64_t synced_topology_ = 0;  // hierarchy and body-set versions
  uint64_t synced_chain_ = 0;     // sum of change counts of its transform and its parents'
  bool synced_trigger_ = false;
  Vec3 synced_center_{};
  Vec3 synced_scale_{};
  // A trigger's last overlap tests, one per Bullet object near it.
  struct Touching {
    const btCollisionObject* other = nullptr;
    uint64_t tested = 0;             // epoch of the test
    std::vector<uint64_t> touched;   // serials of the colliders of `other` it touched
    bool seen = false;
  };
  std::vector<Touching> touching_;
};

}  // namespace engine
