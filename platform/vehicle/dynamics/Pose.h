// Plain value types the vehicle physics hands to the rest of the game.
//
// The frame follows the engine: Y is up, +Z is a vehicle's forward axis and +X
// its right. Poses are world space; the rotation is a unit quaternion (w, x, y, z).
// These types are deliberately free of Bullet so that drawing and sound code can
// use them without pulling in the physics headers. Vectors are the engine's.
#pragma once
#include <cmath>

#include "engine/core/Math.h"

namespace platform::vehicle {

using engine::Vec3;

struct Pose {
  float px = 0, py = 0, pz = 0;
  float qw = 1, qx = 0, qy = 0, qz = 0;

  // Upright pose at (x, y, z) facing `yaw_rad` (0 = +Z, positive turns towards +X).
  static Pose at(float x, float y, float z, float yaw_rad = 0) {
    return {x, y, z, std::cos(yaw_rad * 0.5f), 0, std::sin(yaw_rad * 0.5f), 0};
  }

  Vec3 position() const { return {px, py, pz}; }
  // The pose's +Z axis in world space.
  Vec3 forward() const {
    return {2 * (qx * qz + qw * qy), 2 * (qy * qz - qw * qx), 1 - 2 * (qx * qx + qy * qy)};
  }
  // Heading about Y, in radians, matching at(): atan2(forward.x, forward.z).
  float yaw() const {
    Vec3 f = forward();
    return std::atan2(f.x, f.z);
  }
};

}  // namespace platform::vehicle
