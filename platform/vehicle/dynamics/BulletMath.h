// Conversions between the plain vehicle types and Bullet's maths types.
// Internal to the vehicle dynamics; callers see only Pose and Vec3.
#pragma once
#include <LinearMath/btTransform.h>

#include <cmath>
#include <stdexcept>

#include "engine/physics/BulletConvert.h"
#include "platform/vehicle/dynamics/Pose.h"

namespace platform::vehicle {

using engine::from_bt;
using engine::to_bt;

// Rejects poses that would poison the simulation; normalises the rotation.
inline btTransform to_bt(const Pose& p) {
  const float n2 = p.qw * p.qw + p.qx * p.qx + p.qy * p.qy + p.qz * p.qz;
  if (!std::isfinite(p.px) || !std::isfinite(p.py) || !std::isfinite(p.pz) || !std::isfinite(n2) || n2 < 1e-8f)
    throw std::invalid_argument("vehicle pose must be finite with a non-zero rotation");
  btQuaternion q(p.qx, p.qy, p.qz, p.qw);
  q.normalize();
  return btTransform(q, btVector3(p.px, p.py, p.pz));
}

inline Pose to_pose(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  const btVector3& o = t.getOrigin();
  return {o.x(), o.y(), o.z(), q.w(), q.x(), q.y(), q.z()};
}

}  // namespace platform::vehicle
