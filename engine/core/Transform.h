// Transform: an object's place in its parent's space, and its world pose.
//
// Local position/rotation/scale are stored; the world pose is composed from the
// parents on demand (hierarchies here are shallow). Readings of Euler angles
// follow Math.h: pitch = -asin(forward.y), yaw = atan2(forward.x, forward.z), in [0, 360).
#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    ++change_count_;
  }
  void set_local_euler(Vec3 pitch_yaw_roll) { set_local_rotation(Quat::euler(pitch_yaw_roll)); }

  Vec3 position() const;  // world
  Quat rotation() const;  // world
  Vec3 lossy_scale() const;
  void set_position(Vec3 world_position);
  void set_rotation(Quat world_rotation);
  void set_euler(Vec3 world_pitch_yaw_roll) { set_rotation(Quat::euler(world_pitch_yaw_roll)); }

  Vec3 euler_angles() const { return rotation().euler_degrees(); }
  float pitch() const { return euler_angles().x; }
  float yaw() const { return euler_angles().y; }
  Vec3 forward() const { return rotation().forward(); }
  Vec3 up() const { return rotation().up(); }
  Vec3 right() const { return rotation().right(); }

  // Turns about the object's own axis by `degrees` (right-hand rule about that axis:
  // +degrees about X carries +Z towards -Y).
  void rotate_local(Vec3 axis, float degrees);
  // World-space point of a local point, and back.
  Vec3 transform_point(Vec3 local) const;
  Vec3 inverse_transform_point(Vec3 world) const;
  Mat4 world_matrix() const;

  // Bumped on every change of position, rotation or scale, so physics can tell a
  // teleport from its own motion and skip objects that did not change.
  uint32_t change_count() const { return change_count_; }

 private:
  Transform* parent() const;
  GameObject* owner_;
  Vec3 local_position_{};
  Quat local_rotation_{};
  Vec3 local_scale_{1, 1, 1};
  uint32_t change_count_ = 0;
};

}  // namespace engine
